// The response graph's recomposition at 1300 x 450 with 32 bands of mixed types in groups A and B, the
// default preferences ("Filled", "All") and band numbers on: an ordinary frame (layers dirty, grid clean),
// a zoom step (grid dirty too), and the curve pass alone, whose share of the frame the first two give.
// The target for a whole recomposition with the analyser on is 5 ms on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "bench/BenchHome.h"
#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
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

}  // namespace
