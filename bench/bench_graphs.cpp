// The response graph's recomposition at 1300 x 450 with 32 bands of mixed types in groups A and B, the
// default preferences ("Filled", "All") and band numbers on: an ordinary frame (layers dirty, grid clean),
// a zoom step (grid dirty too), and the curve pass alone, whose share of the frame the first two give.
// The target for a whole recomposition with the analyser on is 5 ms on one core.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/BenchHome.h"
#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "ui/framework/CDIB.h"
#include "ui/views/EQGraph.h"

namespace {

using namespace VSTGUI;

const bench::TempHome home;

// Mixed: all six types in turn, so eleven pass bands fill half the plot beyond their corners; bells: peaks
// and shelves only.
struct Graph {
  explicit Graph(bool mixed = true) {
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
  for (auto _ : state) {
    g.graph->drawCurves(layer);
    benchmark::DoNotOptimize(layer->pixels());
  }
}
BENCHMARK(BM_GraphCurvePass)->ArgName("mixed")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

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
