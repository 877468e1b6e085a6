// The response graph's recomposition at 1300 x 450 with 32 bands of mixed types in groups A and B, the
// default preferences ("Filled", "All") and band numbers on: an ordinary frame (layers dirty, grid clean),
// a zoom step (grid dirty too), and the curve pass alone, whose share of the frame the first two give.
// The target for a whole recomposition with the analyser on is 5 ms on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/BenchHome.h"
#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "dsp/FFT.h"
#include "dsp/Windows.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/vst/AEffEditor.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/CDIB.h"
#include "ui/views/EQGraph.h"

namespace {

using namespace VSTGUI;

const bench::TempHome home;

// The editor's part the graph asks of: a colour per band, round the hue circle as the editor's are.
class BandColours : public AEffEditor, public EditorViewHooks {
 public:
  using AEffEditor::AEffEditor;
  int32_t bandColour(int32_t band) override { return hsvToRgb(band * 360.0 / 32.0, 0.6, 1.0); }
  float getParameterDefault(int32_t) override { return 0.0f; }
};

// Mixed: all six types in turn, so eleven pass bands fill half the plot beyond their corners; bells: peaks
// and shelves only.
struct Graph {
  explicit Graph(bool mixed = true) {
    plug.setEditor(new BandColours(&plug));
    plug.setSampleRate(48000.0f);
    plug.resume();
    for (int32_t b = 0; b < 32; ++b) {
      const auto set = [&](int32_t field, double units) {
        plug.setParameter(bandParam(b, field),
                          plug.PlugBase::valueToNormalised(bandParam(b, field), float(units)));
      };
      set(kBandState, 2);
      set(kBandType, mixed ? 1 + b % 6 : (b % 3 == 0 ? 3 + b % 2 : 1));
      set(kBandGroups, b % 4 == 0 ? 0x40 : 0xC0);
      set(kBandGain, 0.5 * std::sin(0.7 * b));
      set(kBandFrequency, 25.0 * std::pow(1.24, b));
      set(kBandQ, 0.5 + 0.1 * b);
    }
    plug.updateDsp(true);
    graph = new EQGraph(CRect(0, 0, 1300, 450), kGUIEQGraph, nullptr, &plug, font, nullptr);
    graph->setDisplayFlags(1u << 30);  // band numbers
    graph->setGroupB(1);
    graph->draw(&context);
  }
  ~Graph() {
    graph->forget();
    font->forget();
  }
  Plug plug{nullptr};
  CDIB* font = new CDIB(101);
  EQGraph* graph = nullptr;
  CBitmap surface{1300, 450};
  CDrawContext context{&surface};
};

void BM_GraphOrdinaryFrame(benchmark::State& state) {
  Graph g;
  for (auto _ : state) {
    g.graph->invalid();
    g.graph->draw(&g.context);
    benchmark::DoNotOptimize(g.surface.getBits());
  }
}
BENCHMARK(BM_GraphOrdinaryFrame)->Unit(benchmark::kMicrosecond);

void BM_GraphZoomStep(benchmark::State& state) {
  Graph g;
  bool in = false;
  for (auto _ : state) {
    g.graph->setZoom(in ? ZoomRange{10, 24000} : ZoomRange{20, 20000});
    in = !in;
    g.graph->invalid();
    g.graph->draw(&g.context);
    benchmark::DoNotOptimize(g.surface.getBits());
  }
}
BENCHMARK(BM_GraphZoomStep)->Unit(benchmark::kMicrosecond);

void BM_GraphCurvePass(benchmark::State& state) {
  Graph g(state.range(0) != 0);
  CDIB* layer = g.graph->getCompositeLayer();
  const CDIB* grid = g.graph->getGridLayer();
  const std::size_t bytes = std::size_t(grid->stride()) * std::size_t(grid->height());
  for (auto _ : state) {
    // Every pass draws over the grid, as in a frame.
    state.PauseTiming();
    std::memcpy(layer->pixels(), grid->pixels(), bytes);
    state.ResumeTiming();
    g.graph->drawCurves(layer);
    benchmark::DoNotOptimize(layer->pixels());
  }
}
BENCHMARK(BM_GraphCurvePass)->ArgName("mixed")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// ---- The analyser: the whole recomposition with it on (two sources), by display type, and its parts ----

// Two different tones with some noise on the two channels, so both sources have a spectrum to draw.
void feedAnalyser(Plug& plug) {
  const int block = 512;
  std::vector<float> left(block), right(block), out0(block), out1(block);
  uint32_t noise = 12345;
  for (long at = 0; at < 16384; at += block) {
    for (int i = 0; i < block; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const double n = double(at + i), hiss = (double(noise >> 8) / double(1 << 24) - 0.5) * 1e-3;
      left[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * 440.0 * n / 48000.0) + hiss);
      right[std::size_t(i)] = float(0.25 * std::sin(2 * M_PI * 3000.0 * n / 48000.0) + hiss);
    }
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {out0.data(), out1.data()};
    plug.processReplacing(in, out, block);
  }
}

// The default "Analyser" preferences (Opacity 75 %, Display Both, Saturation 66 %) with band numbers.
struct AnalyserGraph : Graph {
  explicit AnalyserGraph(int32_t type) {
    feedAnalyser(plug);
    graph->setDisplayFlags(1u << 30 | 1u << 7 | 2u << 25);
    graph->setEditFlags(1u << 15);
    graph->setGroupB(1);
    graph->setAnalyserOn(true);
    graph->setAnalyserType(type);
    graph->setPrimarySource(0);
    graph->setSecondarySource(1);
    graph->invalid();
    graph->draw(&context);
  }
};

const char* const kAnalyserTypeNames[] = {"Analyser",     "1/3 Octave",      "1/12 Octave",
                                          "Spectrograph", "Brightness Bars", "Brightness/Analyser"};

// The whole recomposition with the analyser on: the target is 5 ms for type 0.
void BM_GraphAnalyserFrame(benchmark::State& state) {
  const int32_t type = int32_t(state.range(0));
  AnalyserGraph g(type);
  state.SetLabel(kAnalyserTypeNames[type]);
  for (auto _ : state) {
    g.graph->invalid();
    g.graph->draw(&g.context);
    benchmark::DoNotOptimize(g.surface.getBits());
  }
}
BENCHMARK(BM_GraphAnalyserFrame)->ArgName("type")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The curve pass keeps each band's drawing across frames. BM_GraphAnalyserFrame redraws one graph over
// unchanged bands (the analyser animating under static bands: the steady-state frame); this case moves
// one band (a bell) every frame, as a drag does, so that band is drawn afresh each time and the rest kept.
void BM_GraphAnalyserFrameOneBandMoving(benchmark::State& state) {
  AnalyserGraph g(0);
  const int32_t frequency = bandParam(6, kBandFrequency);
  bool up = false;
  for (auto _ : state) {
    up = !up;
    g.plug.setParameter(frequency, g.plug.PlugBase::valueToNormalised(frequency, up ? 90.0f : 110.0f));
    g.plug.updateDsp(true);
    g.graph->invalid();
    g.graph->draw(&g.context);
    benchmark::DoNotOptimize(g.surface.getBits());
  }
}
BENCHMARK(BM_GraphAnalyserFrameOneBandMoving)->Unit(benchmark::kMicrosecond);

// The two sources' spectra alone: windows, transforms, levels, columns, peak hold and smoothing.
void BM_AnalyserSpectrum(benchmark::State& state) {
  AnalyserGraph g(0);
  for (auto _ : state) {
    g.graph->computeSpectrum();
    benchmark::DoNotOptimize(g.graph->getPrimaryDisplay().data());
  }
}
BENCHMARK(BM_AnalyserSpectrum)->Unit(benchmark::kMicrosecond);

// The two windowed transforms alone (the share of the spectrum that is the FFT).
void BM_AnalyserTwoTransforms(benchmark::State& state) {
  std::vector<double> frame(8192), copy(8192), twiddles(16384);
  std::vector<int32_t> index(8194, 0);
  for (int i = 0; i < 8192; ++i) frame[std::size_t(i)] = std::sin(0.01 * i) + 0.1 * std::cos(0.7 * i);
  for (auto _ : state) {
    for (int source = 0; source < 2; ++source) {
      copy = frame;
      applyKaiserWindow(copy.data(), 12.0);
      realFft8192(copy.data(), index.data(), twiddles.data());
      benchmark::DoNotOptimize(copy.data());
    }
  }
}
BENCHMARK(BM_AnalyserTwoTransforms)->Unit(benchmark::kMicrosecond);

// The analyser's layer step (its spectrum and its drawing), by display type; less BM_AnalyserSpectrum it
// is the drawing's share.
void BM_AnalyserPass(benchmark::State& state) {
  const int32_t type = int32_t(state.range(0));
  AnalyserGraph g(type);
  state.SetLabel(kAnalyserTypeNames[type]);
  CDIB* layer = g.graph->getCompositeLayer();
  for (auto _ : state) {
    g.graph->drawAnalyser(layer);
    benchmark::DoNotOptimize(layer->pixels());
  }
}
BENCHMARK(BM_AnalyserPass)->ArgName("type")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- The phase graph

// The phase graph's recomposition at 1300 x 450 with 32 bands on (mixed types, Phase amounts from -90 to
// +90 %) in the impulse-response mode with "Free" phase: an ordinary frame, editable (handles, scaled
// phases) and not (each band's full analog phase).
#include "ui/views/PhaseGraph.h"

namespace {

struct PhaseBench {
  explicit PhaseBench(bool editable) {
    plug.setSampleRate(48000.0f);
    plug.resume();
    const auto set = [&](int32_t index, double units) {
      plug.setParameter(index, plug.PlugBase::valueToNormalised(index, float(units)));
    };
    set(kMode, 1);
    set(kIRPhase, 4);
    for (int32_t b = 0; b < 32; ++b) {
      set(bandParam(b, kBandState), 2);
      set(bandParam(b, kBandType), 1 + b % 6);
      set(bandParam(b, kBandGain), 0.5 * std::sin(0.7 * b));
      set(bandParam(b, kBandFrequency), 25.0 * std::pow(1.24, b));
      set(bandParam(b, kBandQ), 0.5 + 0.1 * b);
      set(bandParam(b, kBandPhase), 90.0 * std::cos(0.9 * b));
    }
    plug.updateDsp(true);
    graph = new PhaseGraph(CRect(0, 0, 1300, 450), kGUIPhaseGraph, nullptr, &plug, font, nullptr);
    graph->setPhaseEditable(editable);
    graph->draw(&context);
  }
  ~PhaseBench() {
    graph->forget();
    font->forget();
  }
  Plug plug{nullptr};
  CDIB* font = new CDIB(101);
  PhaseGraph* graph = nullptr;
  CBitmap surface{1300, 450};
  CDrawContext context{&surface};
};

void BM_PhaseGraphFrame(benchmark::State& state) {
  PhaseBench g(state.range(0) != 0);
  for (auto _ : state) {
    g.graph->invalid();
    g.graph->draw(&g.context);
    benchmark::DoNotOptimize(g.surface.getBits());
  }
}
BENCHMARK(BM_PhaseGraphFrame)->ArgName("editable")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
