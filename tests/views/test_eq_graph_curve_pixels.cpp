// The curve pass's pixels and caches, held to the bytes they had when the pass was first made fast: a
// hash of the layer the pass draws into (over the graph's own grid, a patterned layer and a shaded one)
// and of both per-column caches, for factory programs and a dense 32-band set, every "Display", "Filled
// Bands" and "Band Opacity" mode, handles and numbers, a hovered band, groups A and B, parallel modes, a
// zoom, a negative scale, the zoom bar, and a narrow view of odd height beside a 1300-wide one. Any change
// to the order or arithmetic of a single blend shows here.
//
// A case whose hash is 0 prints the hash it drew, for recording.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "support/EditorHarness.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphCurves.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

// Display word: "Hides EQ", "Display" (two bits), "Filled Bands" Outline, "Handles" Hide, "Scrollbar",
// "Band Numbers" Show. Edit word: "Handles" Larger, "Band Opacity" (two bits).
constexpr uint32_t kTotal = 1u << 1, kBands = 2u << 1, kOff = 3u << 1;
constexpr uint32_t kOutline = 1u << 3;
constexpr uint32_t kNoHandles = 1u << 4;
constexpr uint32_t kScrollbar = graphflags::kScrollbar;
constexpr uint32_t kNumbers = 1u << 30;
constexpr uint32_t kLarger = 1u << 11;
constexpr uint32_t opacity(uint32_t index) { return index << 17; }

// The programs: factory programs by number, or the dense set.
constexpr int32_t kDense = -1;

// What the pass draws over.
enum class Under { Grid, Pattern, Shade };

struct Case {
  const char* name;
  int32_t program;
  int32_t width, height;
  uint32_t display, edit;
  int32_t groupA, groupB;
  int32_t hover;
  float panelOpacity;
  Under under;
  int32_t parallel;  // "Parallel": Off, Peaks, Shelves
  double scale;      // kScale, dB
  double zoomLow, zoomHigh;
  uint64_t hash;
};

// 64-bit FNV-1a.
struct Hash {
  uint64_t value = 1469598103934665603ull;
  void add(const void* data, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
};

// The graph with the panel opacity (the hovered fill's extra) settable.
class Graph : public EQGraph {
 public:
  using EQGraph::EQGraph;
  void setPanelOpacity(float value) { panelOpacity = value; }
  // As a graph that has never drawn its curves.
  void forgetCurveCache() { curveCache = CurveCache{}; }
};

std::vector<char> factoryBank() {
  std::ifstream in(std::string(HALVORSTINE_SOURCE_DIR) + "/resources/presets/Factory Bank.hvp",
                   std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CurvePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t b = 0; b < 32; ++b)
      harness.viewHooks()->colours[std::size_t(b)] =
          hsvToRgb(b * 360.0 / 32.0, 0.3 + 0.02 * b, 1.0 - 0.01 * b);
    harness.viewHooks()->colours[5] = 0xFFFFFF;
    harness.viewHooks()->colours[6] = 0x000000;
  }

  void setUnits(int32_t index, double units) {
    fx.setParameter(index, fx.PlugBase::valueToNormalised(index, float(units)));
  }

  void load(int32_t program) {
    if (program == kDense) {
      dense();
      return;
    }
    std::vector<char> bank = factoryBank();
    ASSERT_FALSE(bank.empty()) << "resources/presets/Factory Bank.hvp is missing";
    ASSERT_EQ(fx.setChunk(bank.data(), int32_t(bank.size()), false), int32_t(bank.size()));
    fx.setProgram(program);
  }

  // 32 bands of every type and many subtypes, slopes, shifts and Qs, in groups 0, 1, both or all; a few
  // bypassed and one off. A fixed generator keeps the set the same everywhere.
  void dense() {
    load(0);  // "Flat": every global at its program value
    uint32_t seed = 12345;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return double(seed >> 8) / double(1u << 24);
    };
    const int32_t groups[] = {0x80, 0x40, 0xC0, 0xFF, 0x20, 0xC0};
    for (int32_t b = 0; b < 32; ++b) {
      const int32_t type = 1 + (b * 7 + 3) % 6;
      setUnits(bandParam(b, kBandState), b == 9 ? 0 : (b % 11 == 4 ? 1 : 2));
      setUnits(bandParam(b, kBandGroups), groups[b % 6]);
      setUnits(bandParam(b, kBandType), type);
      setUnits(bandParam(b, kBandSubtype), 1 + int32_t(next() * 12));
      setUnits(bandParam(b, kBandGain), 1.6 * next() - 0.8);
      setUnits(bandParam(b, kBandFrequency), 22.0 * std::pow(1.245, b) * (0.9 + 0.2 * next()));
      setUnits(bandParam(b, kBandQ), 0.3 * std::pow(30.0, next()));
      setUnits(bandParam(b, kBandShift), 200.0 * next() - 100.0);
      setUnits(bandParam(b, kBandSlope), 6 + 6 * int32_t(next() * 8));
    }
  }

  // Draws the case's graph once, then the curve pass alone over the chosen layer; answers the hash of
  // that layer and both caches.
  uint64_t draw(const Case& c) {
    load(c.program);
    setUnits(kParallel, c.parallel);
    setUnits(kScale, c.scale);
    fx.updateDsp(true);
    Graph* graph = newGraph(c);
    const uint64_t hash = pass(*graph, c);
    graph->forget();
    return hash;
  }

  // A graph of the case's view over the effect as it is, drawn once.
  Graph* newGraph(const Case& c) {
    auto* graph =
        new Graph(CRect(0, 0, c.width, c.height), kGUIEQGraph, nullptr, &fx, getBitmap(101), getBitmap(102));
    graph->setDisplayFlags(c.display);
    graph->setEditFlags(c.edit);
    graph->setGroupA(c.groupA);
    graph->setGroupB(c.groupB);
    graph->setHoverBand(c.hover);
    graph->setPanelOpacity(c.panelOpacity);
    if (c.zoomLow > 0) graph->setZoom({c.zoomLow, c.zoomHigh});
    frame(*graph, c);
    return graph;
  }

  // One whole recomposition of the graph.
  void frame(Graph& graph, const Case& c) {
    CBitmap surface{c.width, c.height};
    CDrawContext context{&surface};
    graph.invalid();
    graph.draw(&context);
  }

  // The curve pass alone over the case's layer; the hash of the layer and both caches.
  uint64_t pass(Graph& graph, const Case& c) {
    const CDIB* grid = graph.getGridLayer();
    CDIB layer(grid->width(), grid->height(), 0);
    const std::size_t bytes = std::size_t(grid->stride()) * std::size_t(grid->height());
    std::memcpy(layer.pixels(), grid->pixels(), bytes);
    uint8_t* p = layer.pixels();
    if (c.under == Under::Pattern) {
      uint32_t s = 99;
      for (std::size_t i = 0; i < bytes; ++i) {
        s = s * 1103515245u + 12345u;
        p[i] = uint8_t(s >> 16);
      }
    } else if (c.under == Under::Shade) {
      // A filled spectrum's look: each column one colour from a row that wanders down to the bottom.
      for (int32_t x = 0; x < layer.width(); ++x) {
        const int32_t top = int32_t(layer.height() * (0.3 + 0.25 * std::sin(x * 0.05)));
        for (int32_t y = top; y < layer.height(); ++y) {
          uint8_t* q = layer.pixelAt(x, y);
          q[0] = uint8_t(40 + x % 50), q[1] = uint8_t(q[1] / 2 + 30), q[2] = uint8_t(90);
        }
      }
    }
    graph.drawCurves(&layer);

    Hash h;
    h.add(layer.pixels(), bytes);
    h.add(graph.getGraphTotalCache().data(), graph.getGraphTotalCache().size() * sizeof(double));
    h.add(graph.getTotalCurveCache().data(), graph.getTotalCurveCache().size() * sizeof(double));
    return h.value;
  }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
};

// Program numbers: 1 "Vocal Presence", 2 "Drum Bus Punch", 10 "M/S Wide Top" (groups 1 and 2),
// 15 "Bass Definition" (a low-pass), 17 "Hum Notch 50 Hz", 19 "Telephone".
const Case kCases[] = {
    // name, program, w, h, display, edit, A, B, hover, panel, under, parallel, scale, zoom, hash
    {"vocal", 1, 1300, 450, kNumbers, 0, 0, -1, -1, 0, Under::Grid, 0, 18, 0, 0, 0x47e214628dc7892full},
    {"drums hovered", 2, 1300, 450, 0, opacity(1), 0, -1, 2, 0.6f, Under::Grid, 0, 18, 0, 0,
     0xcf2a7d82eae005b5ull},
    {"wide top A1 B2", 10, 1300, 450, kNumbers, 0, 1, 2, -1, 0, Under::Grid, 0, 18, 0, 0,
     0xfeed5b8fbaf0ff6eull},
    {"wide top B only", 10, 1300, 450, 0, 0, -1, 2, -1, 0, Under::Shade, 0, 18, 0, 0, 0x8d99574a28dca970ull},
    {"bass definition", 15, 1300, 450, 0, opacity(3), 0, -1, -1, 0, Under::Shade, 0, 18, 0, 0,
     0x82113d34d2645576ull},
    {"hum notches", 17, 1300, 450, kNumbers, kLarger, 0, -1, 0, 1.0f, Under::Grid, 0, 18, 0, 0,
     0x1152acfc797d7bd3ull},
    {"telephone narrow", 19, 237, 101, 0, 0, 0, -1, -1, 0, Under::Pattern, 0, 18, 0, 0,
     0xbfdf2ec60d7d564dull},
    {"dense", kDense, 1300, 450, kNumbers, 0, 0, 1, 3, 0.5f, Under::Grid, 0, 18, 0, 0, 0xbf2351c1eb8d6025ull},
    {"dense pattern", kDense, 1300, 450, kNumbers, opacity(2), 0, 1, 7, 1.0f, Under::Pattern, 0, 18, 0, 0,
     0xb47a1229f741caf0ull},
    {"dense shade", kDense, 1300, 450, 0, opacity(1), 0, 1, -1, 0, Under::Shade, 0, 18, 0, 0,
     0xb31c87cda3744c9eull},
    {"dense total", kDense, 1300, 450, kTotal, 0, 0, 1, -1, 0, Under::Grid, 0, 18, 0, 0,
     0x712fde0f6a5e0e89ull},
    {"dense bands", kDense, 1300, 450, kBands, 0, 0, 1, 4, 0.3f, Under::Grid, 0, 18, 0, 0,
     0xa45ef192ea877a8eull},
    {"dense off", kDense, 1300, 450, kOff | kNumbers, kLarger, 0, 1, -1, 0, Under::Grid, 0, 18, 0, 0,
     0x31d9282729d7f88bull},
    {"dense outline", kDense, 1300, 450, kOutline, 0, 0, 1, 3, 1.0f, Under::Pattern, 0, 18, 0, 0,
     0x675bc188fc593a7cull},
    {"dense outline bands", kDense, 1300, 450, kOutline | kBands, opacity(3), 0, 1, -1, 0, Under::Grid, 0, 18,
     0, 0, 0x8090bd22a70669fbull},
    {"dense no handles", kDense, 1300, 450, kNoHandles, opacity(3), 0, -1, -1, 0, Under::Grid, 0, 18, 0, 0,
     0x222fb24aea94c8fdull},
    {"dense peaks parallel", kDense, 1300, 450, kNumbers, 0, 0, 1, -1, 0, Under::Grid, 1, 18, 0, 0,
     0x949e6a99cf8ed9fdull},
    {"dense shelves parallel", kDense, 1300, 450, 0, opacity(2), 1, 0, -1, 0, Under::Shade, 2, 18, 0, 0,
     0xd13dec8999941eceull},
    {"dense group 2 and 5", kDense, 1300, 450, 0, 0, 2, 5, -1, 0, Under::Grid, 0, 18, 0, 0,
     0x1d61a5173fa5c621ull},
    {"dense no group", kDense, 1300, 450, kNumbers, 0, -1, -1, -1, 0, Under::Grid, 0, 18, 0, 0,
     0x22fcc98bb14f0728ull},
    {"dense negative scale", kDense, 1300, 450, 0, 0, 0, 1, -1, 0, Under::Grid, 0, -30, 0, 0,
     0x61946706ad80c6c0ull},
    {"dense zoomed", kDense, 1300, 450, kNumbers, 0, 0, 1, 12, 0.8f, Under::Grid, 0, 18, 300, 2400,
     0x1395e68a2337e559ull},
    {"dense scrollbar", kDense, 1300, 450, kScrollbar, 0, 0, 1, -1, 0, Under::Grid, 0, 18, 0, 0,
     0x8410d21be6c5fc9aull},
    {"dense narrow odd", kDense, 237, 101, kNumbers, 0, 0, 1, 3, 0.5f, Under::Grid, 0, 18, 0, 0,
     0xa6f083d81a2b796eull},
    {"dense narrow pattern", kDense, 237, 101, 0, opacity(1), 0, 1, -1, 0, Under::Pattern, 1, 12, 0, 0,
     0x180519806ea8f4baull},
    {"dense narrow outline", kDense, 237, 101, kOutline, 0, 1, 0, -1, 0, Under::Shade, 0, 18, 0, 0,
     0x4ed9db3f3c9f3388ull},
};

TEST_F(CurvePixels, EveryCaseDrawsTheBytesItWasRecordedWith) {
  int32_t unrecorded = 0;
  for (const Case& c : kCases) {
    const uint64_t hash = draw(c);
    if (c.hash == 0) {
      ++unrecorded;
      std::printf("  %-26s 0x%016llxull\n", c.name, static_cast<unsigned long long>(hash));
      continue;
    }
    EXPECT_EQ(hash, c.hash) << c.name;
  }
  EXPECT_EQ(unrecorded, 0) << "cases without a recorded hash (printed above)";
}

// The hashes see every byte: one blend more is another hash.
TEST_F(CurvePixels, ADifferentPictureIsADifferentHash) {
  Case a = kCases[0];
  Case b = a;
  b.edit = opacity(1);
  EXPECT_NE(draw(a), draw(b));
  EXPECT_EQ(draw(a), draw(a));
}

// The pass keeps what it drew of each band across frames, and its record of the whole frame. A graph kept
// from frame to frame draws what a graph drawing that state for the first time draws: twice in a row, and
// after each change of one band, of a band's colour, of the hovered band and its panel opacity, of the
// zoom (and back), of the range and of "Filled Bands", of which bands are on, of group B, of "Display",
// of "Parallel", of the pixels under the curves, and after the view is given its size again, one after
// another; each kept state drawn twice.
TEST_F(CurvePixels, AKeptGraphDrawsWhatAFreshGraphDraws) {
  struct Step {
    const char* name;
    std::function<void(Case&, Graph&)> change;
  };
  const Step steps[] = {
      {"band 0 gain",
       [this](Case&, Graph&) {
         setUnits(bandParam(0, kBandGain), 0.55);
         fx.updateDsp(true);
       }},
      {"band 3 frequency and band 4 type",
       [this](Case&, Graph&) {
         setUnits(bandParam(3, kBandFrequency), 777.0);
         setUnits(bandParam(4, kBandType), 2);
         fx.updateDsp(true);
       }},
      {"band 1 colour", [this](Case&, Graph&) { harness.viewHooks()->colours[1] = 0x2060F0; }},
      {"hover",
       [](Case& c, Graph& g) {
         c.hover = c.hover == 1 ? 2 : 1, c.panelOpacity = 0.4f;
         g.setHoverBand(c.hover), g.setPanelOpacity(c.panelOpacity);
       }},
      {"panel opacity", [](Case& c, Graph& g) { g.setPanelOpacity(c.panelOpacity = 0.9f); }},
      {"zoom",
       [](Case& c, Graph& g) {
         c.zoomLow = 150, c.zoomHigh = 6000;
         g.setZoom({c.zoomLow, c.zoomHigh});
       }},
      {"zoom back",
       [](Case& c, Graph& g) {
         c.zoomLow = 10, c.zoomHigh = 24000;
         g.setZoom({c.zoomLow, c.zoomHigh});
       }},
      {"range",
       [this](Case& c, Graph&) {
         c.scale = c.scale == 18 ? 30 : 18;
         setUnits(kScale, c.scale);
       }},
      {"outline", [](Case& c, Graph& g) { g.setDisplayFlags(c.display ^= kOutline); }},
      // Changes that leave every band's own drawing as it was but not the pass's record of the frame.
      {"band 5 off", [this](Case&, Graph&) { setUnits(bandParam(5, kBandState), 0); }},
      {"band 5 on", [this](Case&, Graph&) { setUnits(bandParam(5, kBandState), 2); }},
      {"group B", [](Case& c, Graph& g) { g.setGroupB(c.groupB = c.groupB == 1 ? 0 : 1); }},
      // (With no group at all the pass leaves the row cache as it was, kept or not.)
      {"no group B",
       [](Case& c, Graph& g) { g.setGroupB(c.groupB = c.groupB >= 0 && c.groupA >= 0 ? -1 : 2); }},
      {"display", [](Case& c, Graph& g) { g.setDisplayFlags(c.display ^= kBands); }},
      {"display back", [](Case& c, Graph& g) { g.setDisplayFlags(c.display ^= kBands); }},
      {"parallel",
       [this](Case& c, Graph&) {
         c.parallel = c.parallel == 1 ? 2 : 1;
         setUnits(kParallel, c.parallel);
         fx.updateDsp(true);
       }},
      // A record replayed over other pixels than it was made over.
      {"what it draws over",
       [](Case& c, Graph&) { c.under = c.under == Under::Pattern ? Under::Shade : Under::Pattern; }},
      {"the same size again", [](Case& c, Graph& g) { g.setViewSize(CRect(0, 0, c.width, c.height)); }},
  };
  for (const Case& recorded : kCases) {
    SCOPED_TRACE(recorded.name);
    SetUp();  // the colours as recorded
    Case c = recorded;
    load(c.program);
    setUnits(kParallel, c.parallel);
    setUnits(kScale, c.scale);
    fx.updateDsp(true);
    Graph* kept = newGraph(c);
    const uint64_t first = pass(*kept, c);
    EXPECT_EQ(first, c.hash);
    EXPECT_EQ(pass(*kept, c), first) << "twice in a row";
    for (const Step& step : steps) {
      step.change(c, *kept);
      frame(*kept, c);
      const uint64_t keptHash = pass(*kept, c);
      Graph* fresh = newGraph(c);
      fresh->forgetCurveCache();
      EXPECT_EQ(keptHash, pass(*fresh, c)) << "after " << step.name;
      EXPECT_EQ(pass(*kept, c), keptHash) << "again after " << step.name;
      fresh->forget();
    }
    kept->forget();
  }
}

// The outline segments alone, many thousands of them as the pass draws them (one column wide, x on whole
// numbers and halves) and as it may not (fractional x, narrower spans, wider lines): steep and nearly
// flat, tiny and huge rises, rows near the top and bottom edges and beyond them.
TEST(CurveSegmentPixels, SegmentsDrawTheBytesTheyWereRecordedWith) {
  const int32_t w = 64, h = 48;
  CDIB layer(w, h, 0);
  uint32_t s = 7;
  const auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return double(s >> 8) / double(1u << 24);
  };
  for (int32_t i = 0; i < w * h * 4; ++i) layer.pixels()[i] = uint8_t(i * 37 % 251);
  Hash hash;
  for (int32_t n = 0; n < 60000; ++n) {
    const int32_t kind = n % 6;
    const double j = 1 + int32_t(next() * (w - 1));
    double y1 = next() * (h + 4) - 2;
    const double rises[] = {next() * 2e-3, next() * 0.7, next() * 6, next() * h, 1e-9 * next(), next() * 40};
    const double rise = rises[n % 5] * (next() < 0.5 ? -1 : 1);
    float x1 = float(j - 0.5), x2 = float(j + 0.5), width = 1.0f, opacity = 0.5f;
    if (kind == 3) x1 = float(j - next()), x2 = float(x1 + next());
    if (kind == 4) width = 2.0f, opacity = 1.0f, x1 = float(j - 1), x2 = float(j);
    if (kind == 5) y1 = next() * 1e-12, width = float(0.5 + next());
    const float ya = float(y1), yb = float(y1 + rise);
    drawColumnSegment(layer, x1, ya, x2, yb, width, int32_t(next() * 256), int32_t(next() * 256),
                      int32_t(next() * 256), opacity);
    if (n % 1000 == 999) hash.add(layer.pixels(), std::size_t(w * h * 4));
  }
  hash.add(layer.pixels(), std::size_t(w * h * 4));
  EXPECT_EQ(hash.value, 0x795e3b7f283d4d22ull) << std::hex << hash.value;
}

}  // namespace
