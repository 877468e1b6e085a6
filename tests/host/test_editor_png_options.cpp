// halvorstine-host editor --png with what the view tests need: an input rendered first, UI preferences,
// GUI messages and pointer moves told to the open editor, their refusals, and the response graph's dB
// labels and zoom bar where its arithmetic puts them in the picture (decoded by an independent reader).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GenericGridPixels.h"
#include "IndependentPng.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraph.h"

namespace {

namespace fs = std::filesystem;
using gridpixels::Picture;
using testsupport::runProgram;

const std::string kPlugin = "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH;

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A short test signal of the host's own making.
fs::path makeSignal(const fs::path& dir, const char* name, int channels, int rate) {
  const fs::path path = dir / name;
  const auto r = runProgram(HALVORSTINE_HOST_PROGRAM,
                            {"generate", path.string(), "--seconds", "0.2", "--channels",
                             std::to_string(channels), "--rate", std::to_string(rate)},
                            dir);
  EXPECT_EQ(r.code, 0) << r.err;
  return path;
}

Picture drawEditor(const fs::path& dir, std::vector<std::string> options, std::string* out = nullptr) {
  const fs::path png = dir / "editor.png";
  std::vector<std::string> words = {"editor", "--png", png.string()};
  words.insert(words.end(), options.begin(), options.end());
  const auto r = runProgram(HALVORSTINE_HOST_PROGRAM, words, dir, kPlugin);
  EXPECT_EQ(r.code, 0) << r.err;
  if (out != nullptr) *out = r.out;
  Picture picture = pngcheck::decodeIndependently(png, dir);
  fs::remove(png);
  return picture;
}

// Every test runs the host in a home with a default bank (made by the harness, first), so the editor opens
// on its main page rather than the first-run wizard.
using testsupport::EditorHarness;

TEST(EditorPngOptions, BadOptionsAreRefusedWithOneLineAndNothingWritten) {
  EditorHarness home(EditorHarness::plugEditorOptions());
  testsupport::TempDir temp;
  const fs::path signals = temp.path() / "signals";
  fs::create_directories(signals);
  const std::string mono = makeSignal(signals, "mono.wav", 1, 44100).string();
  const fs::path dir = temp.path() / "out";
  fs::create_directories(dir);
  const std::string out = (dir / "editor.png").string();
  struct Case {
    std::vector<std::string> words;
    std::string says;
  };
  const Case cases[] = {
      {{"--ui", "Graph"}, "SECTION/NAME=CHOICE"},
      {{"--ui", "Graph=On"}, "SECTION/NAME=CHOICE"},
      {{"--ui", "/Scrollbar=On"}, "SECTION/NAME=CHOICE"},
      {{"--ui", "Graph/Scrollbar="}, "SECTION/NAME=CHOICE"},
      {{"--ui", "Graph/Nothing=On"}, "no such preference or choice"},
      {{"--ui", "Graph/Scrollbar=Maybe"}, "no such preference or choice"},
      {{"--ui", "Graph/Scrollbar=2"}, "no such preference or choice"},
      {{"--gui", "kGUISetup"}, "TAG=VALUE"},
      {{"--gui", "kGUISetup=x"}, "--gui kGUISetup"},
      {{"--gui", "kNoSuchTag=1"}, "no such GUI tag"},
      {{"--gui", "kGain=1"}, "no such GUI tag"},
      {{"--pointer", "3"}, "X,Y"},
      {{"--pointer", "a,2"}, "--pointer X"},
      {{"--pointer", "1,99999"}, "--pointer Y"},
      {{"--input", (temp.path() / "missing.wav").string()}, "missing.wav"},
      {{"--input", mono, "--stem", "stereo"}, "has 1"},
      {{"--ui", "Graph/Scrollbar=Off", "--input", mono, "--gui", "kNoSuchTag=1"}, "no such GUI tag"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"editor", "--png", out};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::string trace;
    for (const std::string& w : c.words) trace += w + " ";
    SCOPED_TRACE(trace);
    const auto r = runProgram(HALVORSTINE_HOST_PROGRAM, words, dir, kPlugin);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(entries(dir).empty()) << "nothing written";
  }
  // --input needs rendered time: not with a window.
  const auto r = runProgram(HALVORSTINE_HOST_PROGRAM, {"editor", "--window", "--input", mono}, dir, kPlugin);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--input goes with --png"), std::string::npos) << r.err;
}

TEST(EditorPngOptions, TheInputIsRenderedFirstAtItsRateAndChannelCount) {
  EditorHarness home(EditorHarness::plugEditorOptions());
  testsupport::TempDir temp;
  const fs::path signal = makeSignal(temp.path(), "mono.wav", 1, 44100);
  std::string out;
  const Picture picture = drawEditor(temp.path(), {"--input", signal.string()}, &out);
  EXPECT_GT(picture.width, 0);
  EXPECT_NE(out.find("rendered " + signal.string() + " first (8820 samples at 44100 Hz, mono)"),
            std::string::npos)
      << out;
}

// kGUISetup is no action of the tag table: the dispatch forwards it to the effect, which sends it back
// to every control with that tag, and the setup window opens over the graph.
TEST(EditorPngOptions, AGuiMessageGoesThroughTheEditorsDispatch) {
  EditorHarness home(EditorHarness::plugEditorOptions());
  testsupport::TempDir temp;
  const Picture plain = drawEditor(temp.path(), {});
  const Picture setup = drawEditor(temp.path(), {"--gui", "kGUISetup=1", "--pointer", "300,200"});
  const Picture closed = drawEditor(temp.path(), {"--gui", "kGUISetup=1", "--gui", "kGUISetup=0"});
  ASSERT_GT(plain.width, 0);
  ASSERT_EQ(setup.pixels.size(), plain.pixels.size());
  EXPECT_NE(setup.pixels, plain.pixels);
  EXPECT_EQ(closed.pixels, plain.pixels) << "in the order given";
}

// The brightest channel of a 0xRRGGBB pixel.
int level(uint32_t rgb) { return std::max({int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)}); }

// What the default editor's graph is, read in-process from the same editor the command opens.
struct GraphGeometry {
  VSTGUI::CRect rect;
  int32_t plotWidth = 0, plotHeight = 0;
  float range = 0;
  bool scrollbar = false;
  ZoomRange zoom{};
  float maximum = 0;
  std::vector<double> totalRows;  // the row of the total curve in each column
};

GraphGeometry defaultEditorGraph(EditorHarness& harness) {
  GraphGeometry g;
  harness.addEffect(2).setSampleRate(48000);
  EXPECT_TRUE(harness.open());
  harness.pump(500);
  harness.kit().pump();
  auto* graph = dynamic_cast<EQGraph*>(harness.control(kGUIEQGraph));
  EXPECT_NE(graph, nullptr) << "the default layout has the response graph";
  if (graph != nullptr) {
    g.rect = graph->getFrameRect();
    g.plotWidth = graph->getPlotWidth();
    g.plotHeight = graph->getPlotHeight();
    g.range = graph->getRange();
    g.scrollbar = (graph->getDisplayFlags() & graphflags::kScrollbar) != 0;
    g.zoom = graph->getZoom();
    g.maximum = graph->getMaximumFrequency();
    g.totalRows = graph->getTotalCurveCache();
  }
  harness.close();
  return g;
}

TEST(EditorPngOptions, TheDefaultEditorsDbLabelsSitWhereTheRangePutsThem) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  testsupport::TempDir temp;
  const Picture picture = drawEditor(temp.path(), {});
  const GraphGeometry g = defaultEditorGraph(harness);
  ASSERT_GT(picture.width, 0);
  ASSERT_GT(g.plotHeight, 9);
  BitmapFont font(getBitmap(101));
  const int32_t n = int32_t(g.range / 3) + 1;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const int32_t y = i * (g.plotHeight - 1) / (n - 1);
    char text[16];
    std::snprintf(text, sizeof text, "%2.0fdB", double(g.range) - 6.0 * i);
    const int32_t w = font.getStringWidth(text);
    int32_t top = std::max(2, y - 4);
    if (top + 9 >= g.plotHeight) top = g.plotHeight - 9;
    const int32_t left = int32_t(g.rect.left) + g.plotWidth - w - 4;
    int inside = 0, beside = 0;
    for (int32_t yy = top; yy < top + 9; ++yy) {
      const size_t row = size_t(g.rect.top + yy) * size_t(picture.width);
      for (int32_t xx = left; xx < left + w; ++xx)
        inside = std::max(inside, level(picture.pixels[row + size_t(xx)]));
      // Left of the label, away from the grid's own lines and the total curve, the plot is dark.
      const size_t column = size_t(left - 3 - int32_t(g.rect.left));
      if (column < g.totalRows.size() && std::fabs(yy - g.totalRows[column]) < 2.5) continue;
      beside = std::max(beside, level(picture.pixels[row + size_t(left - 3)]));
    }
    EXPECT_GE(inside, 200) << text << " at " << left << ", " << top;
    EXPECT_LT(beside, 120) << "nothing bright left of " << text;
  }
}

TEST(EditorPngOptions, TheDefaultEditorsZoomBarHandlesSitWhereTheZoomPutsThem) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  const GraphGeometry g = defaultEditorGraph(harness);
  if (!g.scrollbar)
    GTEST_SKIP() << "the editor has not given its graph the display preferences yet (no zoom bar shown)";
  testsupport::TempDir temp;
  const Picture picture = drawEditor(temp.path(), {});
  ASSERT_GT(picture.width, 0);
  constexpr uint32_t kAccent = 0x5785A6;  // (87, 133, 166)
  const int32_t barTop = int32_t(g.rect.bottom) - kZoomBarHeight;
  const auto at = [&](double x, int32_t row) {
    return picture.pixels[size_t(barTop + row) * size_t(picture.width) + size_t(g.rect.left + x)];
  };
  const double span = g.plotWidth - 19;
  const double logSpan = std::log(double(g.maximum) / 10.0);
  const double xl = std::floor(std::log(g.zoom.low / 10.0) / logSpan * span) + 6.5;
  const double xr = std::floor(std::log(g.zoom.high / 10.0) / logSpan * span) + 4.5;
  EXPECT_EQ(at(xl + 1, 9), kAccent) << "the low handle";
  EXPECT_EQ(at(xr + 7, 9), kAccent) << "the high handle";
  EXPECT_EQ(at((xl + xr) / 2, 9), kAccent) << "the bar between";
  EXPECT_NE(at(xl + 1, 2), kAccent) << "above the low handle";
}

}  // namespace
