// The impulse-response graph mounted alone in the kit harness over a real effect whose editor is the fake
// view hooks: its arithmetic by tables, the grid and its labels, the impulse and window curves against
// columns worked out here from the effect's own kernel copy, the zoom bar, the drags and both menus
// through the scripted chooser, and what it does with bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/IRGraph.h"
#include "ui/views/IRGraphScale.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

// ---- Arithmetic

TEST(IRGraphScale, PlotHeightAndTrackNeverReachZero) {
  const struct {
    int32_t in, plotHeight, track;
  } table[] = {{138, 119, 119}, {230, 211, 211}, {20, 1, 1}, {19, 1, 1}, {5, 1, 1}, {0, 1, 1}, {-3, 1, 1}};
  for (const auto& row : table) {
    EXPECT_EQ(irPlotHeightOf(row.in), row.plotHeight) << row.in;
    EXPECT_EQ(irTrackOf(row.in), row.track) << row.in;
  }
}

TEST(IRGraphScale, ColumnsStandForEvenAlignedSampleRanges) {
  const struct {
    const char* what;
    int32_t column, width;
    IRZoom zoom;
    int32_t length;
    IRSampleRange out;
  } table[] = {
      {"first column, whole response", 0, 230, {0, 1}, 8192, {0, 34}},
      {"middle column holds the centre", 115, 230, {0, 1}, 8192, {4096, 4130}},
      {"column before it", 114, 230, {0, 1}, 8192, {4060, 4096}},
      {"last column ends at the length", 229, 230, {0, 1}, 8192, {8156, 8192}},
      {"zoomed: f = L x start", 0, 100, {0.5, 0.75}, 1024, {512, 514}},
      {"zoomed: g = 2.56 samples a column", 3, 100, {0.5, 0.75}, 1024, {518, 522}},
      {"narrower than a pair", 1, 230, {0.495, 0.505}, 8192, {4054, 4054}},
      {"no length", 0, 230, {0, 1}, 0, {0, 0}},
      {"no width", 0, 0, {0, 1}, 8192, {0, 0}},
      {"past the end is held to the length", 10, 10, {0, 1}, 100, {100, 100}},
  };
  for (const auto& row : table) {
    const IRSampleRange r = irColumnSamples(row.column, row.width, row.zoom, row.length);
    EXPECT_EQ(r.first, row.out.first) << row.what;
    EXPECT_EQ(r.end, row.out.end) << row.what;
  }
}

TEST(IRGraphScale, LargestPairAndSampleKeepTheirSign) {
  const std::vector<double> r = {0.1, 0.2, -0.5, -0.3, 0.25, 0.25, -0.125, -0.375};
  const double* p = r.data();
  const int32_t n = int32_t(r.size());
  const struct {
    const char* what;
    IRSampleRange range;
    double pair, sample;
  } table[] = {
      {"all pairs: -0.8 beats 0.3, 0.5 and -0.5", {0, 8}, -0.8, -0.5},
      {"the first pair wins a tie", {4, 8}, 0.5, -0.375},
      {"one pair", {0, 2}, 0.3, 0.2},
      {"shorter than a pair: k = first alone", {2, 2}, -0.8, -0.5},
      {"a range ending early", {0, 4}, -0.8, -0.5},
      {"the last pair", {6, 8}, -0.5, -0.375},
      {"outside the response", {8, 10}, 0.0, 0.0},
      {"negative start", {-2, 2}, 0.0, 0.0},
  };
  for (const auto& row : table) {
    EXPECT_NEAR(irLargestPair(p, n, row.range), row.pair, 1e-15) << row.what;
    EXPECT_NEAR(irLargestSample(p, n, row.range), row.sample, 1e-15) << row.what;
  }
  // A pair cut by the end counts its first sample alone.
  const double odd[] = {0.0, 0.0, 0.7};
  EXPECT_DOUBLE_EQ(irLargestPair(odd, 3, {2, 4}), 0.7);
  EXPECT_DOUBLE_EQ(irLargestPair(nullptr, 8, {0, 8}), 0.0);
  // A sample that is not finite spoils its column.
  const double bad[] = {0.1, NAN, 0.5, 0.5, INFINITY, 0.0};
  EXPECT_TRUE(std::isnan(irLargestPair(bad, 6, {0, 6})));
  EXPECT_TRUE(std::isnan(irLargestSample(bad, 6, {0, 4})));
  EXPECT_TRUE(std::isinf(irLargestPair(bad, 6, {2, 6})));
  EXPECT_TRUE(std::isinf(irLargestSample(bad, 6, {2, 6})));
}

TEST(IRGraphScale, RowsOfValuesLinearAndInDecibels) {
  const struct {
    double v;
    bool log;
    double range;
    int32_t h;
    double row;
  } table[] = {
      {1.0, false, 120, 100, 0.0},   {0.0, false, 120, 100, 50.0}, {-1.0, false, 120, 100, 100.0},
      {0.5, false, 80, 119, 29.75},  {1.0, true, 120, 100, 0.0},   {-1.0, true, 120, 100, 0.0},
      {0.1, true, 120, 120, 20.0},   {0.01, true, 80, 80, 40.0},   {0.0, true, 120, 100, 100.0},
      {1e-9, true, 120, 100, 100.0}, {1e-9, true, 200, 100, 90.0}, {2.0, true, 120, 120, -6.0206},
  };
  for (const auto& row : table)
    EXPECT_NEAR(irRowOfValue(row.v, row.log, row.range, row.h), row.row, 1e-4)
        << row.v << (row.log ? " dB " : " linear ") << row.range;
  EXPECT_TRUE(std::isnan(irRowOfValue(NAN, true, 120, 100)));
  EXPECT_FALSE(std::isfinite(irRowOfValue(INFINITY, false, 120, 100)));
  EXPECT_FALSE(std::isfinite(irRowOfValue(INFINITY, true, 120, 100)));
}

TEST(IRGraphScale, GridRowsAndLabels) {
  const int32_t rows119[] = {0, 14, 29, 44, 59, 73, 88, 103, 118};
  for (int32_t i = 0; i < kIRGridRows; ++i) EXPECT_EQ(irGridRowY(i, 119), rows119[i]) << i;
  const struct {
    const char* what;
    bool log;
    double range;
    std::vector<std::string> labels;
  } table[] = {
      {"Linear", false, 120, {" 0dB", "-2dB", "-6dB", "-12dB", "-inf", "-12dB", "-6dB", "-2dB"}},
      {"80dB", true, 80, {" 0dB", "10dB", "20dB", "30dB", "40dB", "50dB", "60dB", "70dB"}},
      {"120dB", true, 120, {" 0dB", "15dB", "30dB", "45dB", "60dB", "75dB", "90dB", "105dB"}},
      {"200dB", true, 200, {" 0dB", "25dB", "50dB", "75dB", "100dB", "125dB", "150dB", "175dB"}},
  };
  for (const auto& row : table)
    for (int32_t i = 0; i < kIRGridRows - 1; ++i) {
      char text[16];
      irGridLabel(text, sizeof text, i, row.log, row.range);
      EXPECT_EQ(std::string(text), row.labels[std::size_t(i)]) << row.what << " row " << i;
    }
  const struct {
    int32_t y, h, top;
  } tops[] = {{0, 119, 2},     {5, 119, 2},     {14, 119, 10},   {103, 119, 99},
              {113, 119, 109}, {114, 119, 110}, {118, 119, 110}, {0, 5, -4}};
  for (const auto& t : tops) EXPECT_EQ(irGridLabelTop(t.y, t.h), t.top) << t.y << " of " << t.h;
}

TEST(IRGraphScale, ZoomBarHitsAndDrags) {
  constexpr int32_t t = 211;  // a 230-pixel graph
  const struct {
    const char* what;
    double x;
    IRZoom zoom;
    IRDragMode mode;
  } hits[] = {
      {"on the start handle", 9.5, {0, 1}, kIRDragStart},
      {"15 px right of it", 24.4, {0, 1}, kIRDragStart},
      {"16 px right of it: the bar", 25.5, {0, 1}, kIRDragBar},
      {"16 px left of it: nothing", -6.5, {0, 1}, kIRDragNone},
      {"on the end handle", 220.5, {0, 1}, kIRDragEnd},
      {"left of the end handle", 205, {0, 1}, kIRDragEnd},
      {"the bar between", 100, {0, 1}, kIRDragBar},
      {"the start handle wins where both are near", 60, {0.2, 0.3}, kIRDragStart},
      {"left of the bar", 10, {0.5, 0.8}, kIRDragNone},
      {"right of the bar", 225, {0.2, 0.5}, kIRDragNone},
  };
  for (const auto& h : hits) EXPECT_EQ(irZoomBarHit(h.x, h.zoom, t), h.mode) << h.what;

  const struct {
    const char* what;
    IRDragMode mode;
    double x;
    IRZoom in, out;
  } drags[] = {
      {"start to the middle", kIRDragStart, 9.5 + 105.5, {0, 1}, {0.5, 1}},
      {"start past the end keeps 0.01", kIRDragStart, 200, {0, 0.5}, {0.49, 0.5}},
      {"start left of the track stops at 0", kIRDragStart, -50, {0.3, 0.5}, {0, 0.5}},
      {"end past the start keeps 0.01", kIRDragEnd, 0, {0.4, 1}, {0.4, 0.41}},
      {"end right of the track stops at 1", kIRDragEnd, 500, {0.2, 0.5}, {0.2, 1}},
      {"bar centres on the pointer", kIRDragBar, 9.5 + 105.5, {0, 0.2}, {0.4, 0.6}},
      {"bar to the left edge", kIRDragBar, -100, {0.4, 0.6}, {0, 0.2}},
      {"bar to the right edge", kIRDragBar, 400, {0.4, 0.6}, {0.8, 1}},
      {"no mode changes nothing", kIRDragNone, 50, {0.3, 0.4}, {0.3, 0.4}},
  };
  for (const auto& d : drags) {
    const IRZoom z = irDragZoom(d.mode, d.x, d.in, t);
    EXPECT_NEAR(z.start, d.out.start, 1e-12) << d.what;
    EXPECT_NEAR(z.end, d.out.end, 1e-12) << d.what;
  }
  EXPECT_DOUBLE_EQ(irHandleCentre(0.5, t), 114.5);
  EXPECT_EQ(irDragZoom(kIRDragBar, 50, {0.3, 0.4}, 0), irDragZoom(kIRDragBar, 50, {0.3, 0.4}, 1));
}

// ---- The graph mounted alone

// ---- Independent expectations

// The rows the curves of each column must pass through, worked out from the effect's kernel copy.
struct ExpectedRows {
  std::vector<double> impulse, window;
};

double rowOf(double v, bool log, double range, int32_t h) {
  if (!log) return (1.0 - v) * h / 2.0;
  const double level = std::max(std::pow(10.0, -range / 20.0), std::fabs(v));
  return -20.0 * std::log10(level) * h / range;
}

ExpectedRows expectedRows(Plug& effect, int32_t channel, IRZoom zoom, int32_t w, int32_t h, bool log,
                          double range) {
  Plug::ImpulseCopy copy;
  EXPECT_TRUE(effect.getImpulseCopy(channel, copy));
  const int32_t n = copy.length;
  ExpectedRows out;
  for (int32_t i = 0; i < w && n > 0; ++i) {
    const double perColumn = (zoom.end - zoom.start) * n / w;
    const int32_t s0 = 2 * int32_t((n * zoom.start + i * perColumn) / 2);
    const int32_t s1 = std::min(n, 2 * int32_t((n * zoom.start + (i + 1) * perColumn) / 2));
    double pair = copy.impulse[std::size_t(s0)] + copy.impulse[std::size_t(s0) + 1];
    for (int32_t k = s0 + 2; k < s1; k += 2) {
      const double sum = copy.impulse[std::size_t(k)] + copy.impulse[std::size_t(k) + 1];
      if (std::fabs(sum) > std::fabs(pair)) pair = sum;
    }
    double window = copy.window[std::size_t(s0)];
    for (int32_t k = s0 + 1; k < s1; ++k)
      if (std::fabs(copy.window[std::size_t(k)]) > std::fabs(window)) window = copy.window[std::size_t(k)];
    out.impulse.push_back(rowOf(pair, log, range, h));
    out.window.push_back(rowOf(window, log, range, h));
  }
  return out;
}

int red(uint32_t rgb) { return int(rgb >> 16 & 255); }
int green(uint32_t rgb) { return int(rgb >> 8 & 255); }
int blue(uint32_t rgb) { return int(rgb & 255); }
// How white and how magenta a pixel is (about 255 x the covered part of the pixel over the dark grid).
int whiteness(uint32_t rgb) { return std::min({red(rgb), green(rgb), blue(rgb)}); }
int magentaness(uint32_t rgb) { return std::min(red(rgb), blue(rgb)) - green(rgb); }

// A graph of width x height at (offset, offset) in a frame of its own, over a real effect.
class IRGraphTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 230, kHeight = 138, kOffset = 10;

  void mount(testsupport::HarnessEffect& effect, int32_t width = kWidth, int32_t height = kHeight) {
    kit = &harness.viewFrame(width + 2 * kOffset, height + 2 * kOffset + 120);
    rect = CRect(kOffset, kOffset, kOffset + width, kOffset + height);
    graph =
        kit->add(new IRGraph(rect, kGUIIRGraph, &kit->listener(), &effect, getBitmap(101), getBitmap(102)));
  }
  void SetUp() override { mount(fx); }

  static void setUnits(Plug& effect, int32_t index, float units) {
    effect.setParameter(index, effect.PlugBase::valueToNormalised(index, units));
  }
  // The convolution stage in a phase mode (0: linear), of 1024 << lengthIndex taps, with a window type.
  static void firMode(Plug& effect, int32_t phase = 0, int32_t lengthIndex = 3, int32_t window = 1) {
    setUnits(effect, kMode, 1);
    setUnits(effect, kIRPhase, float(phase));
    setUnits(effect, kIRLength, float(lengthIndex));
    setUnits(effect, kIRWindow, float(window));
    effect.updateDsp(true);
  }
  // Band b on, a peak of `gain` dB at 1 kHz on the groups given.
  static void peak(Plug& effect, int32_t b, float gain, int32_t groups) {
    setUnits(effect, bandParam(b, kBandState), 2);
    setUnits(effect, bandParam(b, kBandType), 1);
    setUnits(effect, bandParam(b, kBandFrequency), 1000);
    setUnits(effect, bandParam(b, kBandGain), gain / effect.getParameterValue(kScale));
    setUnits(effect, bandParam(b, kBandGroups), float(groups));
    effect.updateDsp(true);
  }
  void redraw() {
    graph->invalid();
    kit->pump();
  }
  // A view pixel (relative to the graph) as 0xRRGGBB.
  uint32_t at(int32_t x, int32_t y) { return kit->pixel(rect.left + x, rect.top + y) & 0xFFFFFFu; }
  uint32_t gridAt(int32_t x, int32_t y) {
    const uint8_t* p = graph->getGridLayer()->pixelAt(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  // The plot's pixels, row by row.
  std::vector<uint32_t> plotPixels() {
    return kit->pixels(CRect(rect.left, rect.top, rect.right, rect.top + graph->getPlotHeight()));
  }
  // Mouse in view coordinates.
  void click(CCoord x, CCoord y, CButtonState buttons = kLButton) {
    kit->click(rect.left + x, rect.top + y, buttons);
  }
  void drag(CCoord fromX, CCoord toX, int steps = 4) {
    const CCoord y = rect.top + graph->getPlotHeight() + 9;
    kit->drag(CPoint(rect.left + fromX, y), CPoint(rect.left + toX, y), kLButton, steps);
  }
  CCoord zoomBarRow() const { return graph->getPlotHeight() + 9; }
  void chooseScale(int32_t index) {
    kit->scriptMenu({index});
    click(kWidth - 6, 5);
    kit->pump();
  }

  // Every column's curves pass through the rows worked out for them, and away from them the plot is the
  // grid. A curve is looked for only where the other one, drawn over it in the neighbouring columns, is
  // not near, and not in the last column, which only the left half of its line reaches.
  void expectCurves(const ExpectedRows& e) {
    const int32_t w = graph->getPlotWidth(), h = graph->getPlotHeight();
    ASSERT_EQ(int32_t(e.impulse.size()), w);
    // The brightest of the two rows the line's centre +-0.5 touches.
    const auto lit = [&](int32_t i, double y, int (*metric)(uint32_t)) {
      int best = 0;
      for (int32_t row : {int32_t(std::floor(y - 0.5)), int32_t(std::floor(y + 0.5))})
        if (row >= 0 && row < h) best = std::max(best, metric(at(i, row)));
      return best;
    };
    const auto inCorner = [&](int32_t i, int32_t row) {
      return row < IRGraph::kCornerBox + 1 && (i < IRGraph::kCornerBox || i >= w - IRGraph::kCornerBox);
    };
    // The rows a curve's lines can reach in pixel column i: between its neighbours' rows.
    const auto span = [&](const std::vector<double>& c, int32_t i, double& lo, double& hi) {
      for (int32_t k = std::max(0, i - 1); k <= std::min(w - 1, i + 1); ++k)
        lo = std::min(lo, c[std::size_t(k)]), hi = std::max(hi, c[std::size_t(k)]);
    };
    const auto clear = [&](const std::vector<double>& other, int32_t i, double y) {
      double lo = 1e9, hi = -1e9;
      span(other, i, lo, hi);
      span(other, std::min(w - 1, i + 1), lo, hi);
      return y < lo - 3 || y > hi + 3;
    };
    int stray = 0;
    for (int32_t i = 0; i < w; ++i) {
      const double wy = e.window[std::size_t(i)], iy = e.impulse[std::size_t(i)];
      if (i < w - 1 && !inCorner(i, int32_t(wy)) && clear(e.impulse, i, wy)) {
        EXPECT_GE(lit(i, wy, magentaness), 80) << "window, column " << i;
      }
      if (i < w - 45 && !inCorner(i, int32_t(iy)) && clear(e.window, i, iy)) {
        EXPECT_GE(lit(i, iy, whiteness), 100) << "impulse, column " << i;
      }
      double lo = 1e9, hi = -1e9;
      span(e.window, i, lo, hi);
      span(e.impulse, i, lo, hi);
      for (int32_t row = 0; row < h; ++row)
        if ((row < lo - 2 || row > hi + 2) && !inCorner(i, row) && at(i, row) != gridAt(i, row)) ++stray;
    }
    EXPECT_EQ(stray, 0) << "pixels away from both curves that are not the grid's";
  }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness* kit = nullptr;
  CRect rect;
  IRGraph* graph = nullptr;
};

TEST_F(IRGraphTest, ConstructionStateAndKitAnswers) {
  EXPECT_EQ(graph->getEffect(), &fx);
  EXPECT_EQ(graph->getChannel(), 0);
  EXPECT_TRUE(graph->isLogScale());
  EXPECT_EQ(graph->getDbRange(), 120.0);
  EXPECT_EQ(graph->getZoom(), (IRZoom{0, 1}));
  EXPECT_EQ(graph->getDragMode(), kIRDragNone);
  EXPECT_TRUE(graph->isGridDirty());
  EXPECT_EQ(graph->getPlotWidth(), kWidth);
  EXPECT_EQ(graph->getPlotHeight(), kHeight - 19);
  ASSERT_NE(graph->getGridLayer(), nullptr);
  EXPECT_EQ(graph->getGridLayer()->width(), kWidth);
  EXPECT_EQ(graph->getGridLayer()->height(), kHeight + 6);
  EXPECT_EQ(graph->getPlotLayer()->height(), kHeight + 6);
  EXPECT_EQ(graph->getZoomBarLayer()->width(), kWidth);
  EXPECT_EQ(graph->getZoomBarLayer()->height(), 19);
  EXPECT_GT(graph->getLabelFont().getGlyphCount(), 0);
  ASSERT_EQ(graph->getScaleMenu()->getNbEntries(), 5);
  const char* scales[] = {"Linear", "80dB", "120dB", "160dB", "200dB"};
  for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(graph->getScaleMenu()->getEntry(i)->getTitle(), scales[i]);
  const struct {
    const char* name;
    bool is;
  } types[] = {{"IRGraph", true}, {"CControl", true}, {"CView", true}, {"EQGraph", false}, {"", false}};
  for (const auto& t : types) EXPECT_EQ(graph->isTypeOf(t.name), t.is) << t.name;

  kit->pump();
  EXPECT_FALSE(graph->isGridDirty());
  EXPECT_FALSE(graph->areLayersDirty());
  graph->setViewSize(CRect(kOffset, kOffset, kOffset + 100, kOffset + 60));
  EXPECT_TRUE(graph->isGridDirty());
  EXPECT_EQ(graph->getPlotWidth(), 100);
  EXPECT_EQ(graph->getPlotHeight(), 41);
  EXPECT_EQ(graph->getGridLayer()->height(), 66);
  EXPECT_EQ(graph->getZoomBarLayer()->width(), 100);
}

TEST_F(IRGraphTest, ACopyHasTheSettingsAndMenusFontsAndLayersOfItsOwn) {
  chooseScale(1);
  graph->setChannel(3);
  drag(9, 100);
  std::unique_ptr<IRGraph, void (*)(IRGraph*)> copy(static_cast<IRGraph*>(graph->newCopy()),
                                                    [](IRGraph* g) { g->forget(); });
  EXPECT_EQ(copy->getChannel(), 3);
  EXPECT_EQ(copy->getDbRange(), 80.0);
  EXPECT_EQ(copy->getZoom(), graph->getZoom());
  EXPECT_EQ(copy->getEffect(), &fx);
  EXPECT_TRUE(copy->isGridDirty());
  EXPECT_NE(copy->getScaleMenu(), graph->getScaleMenu());
  EXPECT_NE(copy->getChannelMenu(), graph->getChannelMenu());
  EXPECT_EQ(copy->getScaleMenu()->getNbEntries(), 5);
  EXPECT_NE(&copy->getLabelFont(), &graph->getLabelFont());
  EXPECT_EQ(copy->getLabelFont().getStrip(), graph->getLabelFont().getStrip());
  EXPECT_NE(copy->getGridLayer(), graph->getGridLayer());
  EXPECT_NE(copy->getPlotLayer(), graph->getPlotLayer());
  EXPECT_NE(copy->getZoomBarLayer(), graph->getZoomBarLayer());
  // Its menus report to the copy, not to the original.
  copy->getScaleMenu()->setValue(0);
  copy->valueChanged(copy->getScaleMenu());
  EXPECT_FALSE(copy->isLogScale());
  EXPECT_TRUE(graph->isLogScale());
}

// The grid as it must be: every byte 20, nine rows of half-pixel grey lines, eight labels ending 4 pixels
// from the right edge, the middle line.
OwnedDIB referenceGrid(int32_t w, int32_t h, const std::vector<std::string>& labels) {
  OwnedDIB dib = makeWorkSurface(w, h + 25);
  std::memset(dib->pixels(), 20, std::size_t(dib->stride()) * std::size_t(dib->height()));
  BitmapFont font(getBitmap(101));
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t y = i * (h - 1) / 8;
    dib->drawThickHorizontalLine(0, float(w), float(y), 0.5f, 128, 128, 128, 0.5f);
    if (i == 8) continue;
    int32_t top = std::max(2, y - 4);
    if (top + 9 >= h) top = h - 9;
    font.drawString(*dib, w - font.getStringWidth(labels[std::size_t(i)].c_str()) - 4, top,
                    labels[std::size_t(i)].c_str(), 0xFFFFFF, 1.0f);
  }
  dib->drawThickHorizontalLine(0, float(w), float(h / 2), 1.0f, 128, 128, 128, 0.5f);
  return dib;
}

TEST_F(IRGraphTest, TheGridAndItsLabelsForEveryScaleChosenFromTheMenu) {
  const struct {
    int32_t choice;
    bool log;
    double range;
    std::vector<std::string> labels;
  } table[] = {
      {0, false, 120, {" 0dB", "-2dB", "-6dB", "-12dB", "-inf", "-12dB", "-6dB", "-2dB"}},
      {1, true, 80, {" 0dB", "10dB", "20dB", "30dB", "40dB", "50dB", "60dB", "70dB"}},
      {2, true, 120, {" 0dB", "15dB", "30dB", "45dB", "60dB", "75dB", "90dB", "105dB"}},
      {3, true, 160, {" 0dB", "20dB", "40dB", "60dB", "80dB", "100dB", "120dB", "140dB"}},
      {4, true, 200, {" 0dB", "25dB", "50dB", "75dB", "100dB", "125dB", "150dB", "175dB"}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.choice);
    chooseScale(row.choice);
    EXPECT_EQ(kit->popup(), nullptr);
    EXPECT_EQ(graph->isLogScale(), row.log);
    if (row.log) {
      EXPECT_EQ(graph->getDbRange(), row.range);
    }
    EXPECT_FALSE(graph->isGridDirty()) << "redrawn at the pump";
    const int32_t w = graph->getPlotWidth(), h = graph->getPlotHeight();
    const OwnedDIB reference = referenceGrid(w, h, row.labels);
    int differ = 0;
    for (int32_t y = 0; y < h; ++y)
      differ += std::memcmp(reference->pixelAt(0, y), graph->getGridLayer()->pixelAt(0, y),
                            std::size_t(4 * w)) != 0;
    EXPECT_EQ(differ, 0) << "rows of the grid layer unlike the reference";
    // The screen shows the grid (no kernel: the effect is in its recursive mode).
    int shown = 0;
    for (int32_t y = IRGraph::kCornerBox; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) shown += at(x, y) != gridAt(x, y);
    EXPECT_EQ(shown, 0);
  }
  // "Linear" keeps the dB range for the next dB choice to replace.
  chooseScale(0);
  EXPECT_EQ(graph->getDbRange(), 200.0);
}

TEST_F(IRGraphTest, TheRecursiveModeWithoutCompensationShowsTheGridAlone) {
  setUnits(fx, kMode, 0);
  setUnits(fx, kDPlusLen, 0);
  fx.updateDsp(true);
  Plug::ImpulseCopy copy;
  ASSERT_FALSE(fx.getImpulseCopy(0, copy));
  redraw();
  const int32_t rows = graph->getPlotHeight() + IRGraph::kLayerExtraRows + 19;
  EXPECT_EQ(std::memcmp(graph->getPlotLayer()->pixels(), graph->getGridLayer()->pixels(),
                        std::size_t(graph->getGridLayer()->stride()) * std::size_t(rows)),
            0);
  // Switching the stage on shows a kernel at the next redraw from the editor.
  firMode(fx);
  graph->setDirty(true);
  kit->pump();
  EXPECT_NE(std::memcmp(graph->getPlotLayer()->pixels(), graph->getGridLayer()->pixels(),
                        std::size_t(graph->getGridLayer()->stride()) * std::size_t(rows)),
            0);
}

TEST_F(IRGraphTest, AUnityLinearPhaseKernelIsOneSpikeAtTheMiddleColumn) {
  firMode(fx, 0, 3, 0);  // rectangular: the window stays on the top row
  Plug::ImpulseCopy copy;
  ASSERT_TRUE(fx.getImpulseCopy(0, copy));
  ASSERT_EQ(copy.length, 8192);
  ASSERT_EQ(copy.impulse[4096], 1.0);
  redraw();
  const int32_t w = graph->getPlotWidth(), h = graph->getPlotHeight();
  expectCurves(expectedRows(fx, 0, {0, 1}, w, h, true, 120));
  // White between the window's top row and the floor's bottom row: the spike's columns alone.
  std::vector<int32_t> spike;
  for (int32_t x = 0; x < w - 45; ++x) {
    int brightest = 0;
    for (int32_t y = 13; y < h - 10; ++y) brightest = std::max(brightest, whiteness(at(x, y)));
    if (brightest > 100) spike.push_back(x);
  }
  EXPECT_EQ(spike, (std::vector<int32_t>{114, 115, 116})) << "the lines up to column 115 and down from it";
  EXPECT_GE(whiteness(at(115, h / 2)), 100);
}

TEST_F(IRGraphTest, ZoomedToTheCentreTheSpikeSpreadsOverTheColumnsOfItsPair) {
  firMode(fx, 0, 3, 0);
  // The end handle in to just right of the centre, then the start handle up to it.
  drag(220, 116);
  drag(9, 114);
  const IRZoom zoom = graph->getZoom();
  EXPECT_NEAR(zoom.end, 106.5 / 211, 1e-12);
  EXPECT_NEAR(zoom.start, 106.5 / 211 - 0.01, 1e-12);
  kit->pump();
  const int32_t w = graph->getPlotWidth(), h = graph->getPlotHeight();
  const ExpectedRows e = expectedRows(fx, 0, zoom, w, h, true, 120);
  expectCurves(e);
  int32_t atTop = 0;
  for (double y : e.impulse) atTop += y == 0.0;
  // The pair 4096, 4097 at 0.356 samples a column: five or six columns at the top, the spike's rising and
  // falling lines that far apart.
  EXPECT_GE(atTop, 5);
  EXPECT_LE(atTop, 6);
  std::vector<int32_t> lit;
  for (int32_t x = 0; x < w - 45; ++x)
    if (whiteness(at(x, h / 2)) > 100) lit.push_back(x);
  ASSERT_FALSE(lit.empty());
  EXPECT_GE(lit.back() - lit.front(), atTop);
  EXPECT_LE(lit.back() - lit.front(), atTop + 2);
}

TEST_F(IRGraphTest, TheHannWindowInLinearRisesFromTheMiddleRowToTheTopAtTheCentre) {
  firMode(fx, 0, 3, 1);
  chooseScale(0);
  const int32_t w = graph->getPlotWidth(), h = graph->getPlotHeight();
  const ExpectedRows e = expectedRows(fx, 0, {0, 1}, w, h, false, 120);
  EXPECT_NEAR(e.window.front(), h / 2.0, 0.5);
  EXPECT_NEAR(e.window.back(), h / 2.0, 0.5);
  EXPECT_NEAR(e.window[std::size_t(w / 2)], 0.0, 0.01);
  expectCurves(e);
  EXPECT_GE(magentaness(at(2, h / 2)), 80);
  EXPECT_GT(e.window[std::size_t(w / 2 - 12)], e.window[std::size_t(w / 2)]) << "lower beside the centre";
  // A quarter in, the Hann window is at a half: three quarters of the way down to the middle row.
  EXPECT_NEAR(e.window[std::size_t(w / 4)], h / 4.0, 1.5);
}

TEST_F(IRGraphTest, AMinimumPhaseBoostIsDrawnColumnByColumn) {
  peak(fx, 0, 12, 255);
  firMode(fx, 1, 1, 10);
  chooseScale(1);
  const int32_t w = graph->getPlotWidth(), h = graph->getPlotHeight();
  expectCurves(expectedRows(fx, 0, {0, 1}, w, h, true, 80));
  drag(9, 30);
  kit->pump();
  expectCurves(expectedRows(fx, 0, graph->getZoom(), w, h, true, 80));
}

TEST_F(IRGraphTest, TheZoomBarFrameAndHandlesSitWhereTheZoomPutsThem) {
  kit->pump();
  const int32_t h = graph->getPlotHeight();
  constexpr uint32_t kAccent = 0x5785A6, kFrame = 0x808080;
  const auto bar = [&](double x, int32_t row) { return at(int32_t(x), h + row); };
  for (const IRZoom zoom : {IRZoom{0, 1}, IRZoom{0.25, 0.75}}) {
    if (zoom.start > 0) {
      drag(220, int32_t(9.5 + 211 * 0.75));
      drag(9, int32_t(9.5 + 211 * 0.25));
    }
    kit->pump();
    const IRZoom z = graph->getZoom();
    const double a = std::floor(211 * z.start) + 5.5, b = std::floor(211 * z.end) + 5.5;
    SCOPED_TRACE(a);
    EXPECT_EQ(bar(a, 9), kAccent) << "start handle's tall side";
    EXPECT_EQ(bar(a, 6), kAccent);
    EXPECT_EQ(bar(a + 7, 9), kAccent) << "its point";
    EXPECT_EQ(bar(a + 7, 6), 0u) << "beside its point";
    EXPECT_EQ(bar(b + 8, 6), kAccent) << "end handle's tall side";
    EXPECT_EQ(bar(b + 1, 6), 0u);
    EXPECT_EQ(bar((a + b) / 2, 9), kAccent) << "the line between";
    EXPECT_EQ(bar((a + b) / 2, 8), 0u);
    EXPECT_EQ(bar(50, 0), kFrame);
    EXPECT_EQ(bar(50, 18), kFrame);
    EXPECT_EQ(bar(0, 7), kFrame);
    EXPECT_EQ(bar(kWidth - 1, 7), kFrame);
    EXPECT_EQ(bar(1, 2), 0u) << "inside: black";
  }
}

TEST_F(IRGraphTest, TheCornerBoxesAndTheirArrows) {
  kit->pump();
  // The triangle (9, 3), (6, 9), (3, 3) of a box, filled by pixel centres.
  const auto inArrow = [](int32_t x, int32_t y) {
    const double cx = x + 0.5, cy = y + 0.5;
    if (cy < 3 || cy > 9) return false;
    const double half = (9 - cy) / 2;
    return cx >= 6 - half && cx <= 6 + half;
  };
  for (int32_t left : {0, kWidth - 12}) {
    SCOPED_TRACE(left);
    int wrong = 0;
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const bool edge = x == 0 || y == 0 || x == 11 || y == 11;
        const bool arrowRow = y >= 3 && y < 9;
        const uint32_t p = at(left + x, y);
        if (edge || inArrow(x, y))
          wrong += p != 0xFFFFFFu;
        else if (!arrowRow || x < 3 || x > 9)
          wrong += p != 0u;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(at(left + 6, 4), 0xFFFFFFu);
    EXPECT_EQ(at(left + 6, 7), 0xFFFFFFu) << "towards the point";
    EXPECT_EQ(at(left + 6, 8), 0u) << "the point itself is thinner than a pixel centre";
    EXPECT_EQ(at(left + 3, 8), 0u);
  }
}

TEST_F(IRGraphTest, ZoomBarMouseAsATable) {
  const struct {
    const char* what;
    std::vector<testsupport::InputStep> steps;
    IRZoom out;
  } table[] = {
      {"start past the end keeps 0.01",
       {testsupport::press(9, 0), testsupport::moveTo(150, 0), testsupport::moveTo(260, 0),
        testsupport::release(260, 0)},
       {0.99, 1.0}},
      {"end past the start keeps 0.01",
       {testsupport::press(220, 0), testsupport::moveTo(-40, 0), testsupport::release(-40, 0)},
       {0.0, 0.01}},
      {"the bar to the left edge keeps its width",
       {testsupport::press(220, 0), testsupport::moveTo(9.5 + 105.5, 0), testsupport::release(0, 0),
        testsupport::press(50, 0), testsupport::moveTo(-100, 0), testsupport::release(-100, 0)},
       {0.0, 0.5}},
      {"the bar to the right edge keeps its width",
       {testsupport::press(220, 0), testsupport::moveTo(9.5 + 105.5, 0), testsupport::release(0, 0),
        testsupport::press(50, 0), testsupport::moveTo(400, 0), testsupport::release(400, 0)},
       {0.5, 1.0}},
      {"a right click restores the full view",
       {testsupport::press(220, 0), testsupport::moveTo(100, 0), testsupport::release(100, 0),
        testsupport::press(50, 0, kRButton), testsupport::release(50, 0, kRButton)},
       {0.0, 1.0}},
      {"so does Control with the left button",
       {testsupport::press(9, 0), testsupport::moveTo(100, 0), testsupport::release(100, 0),
        testsupport::press(150, 0, kLButton | kControl), testsupport::release(150, 0, kLButton | kControl)},
       {0.0, 1.0}},
      {"a right click above the bar does nothing",
       {testsupport::press(220, 0), testsupport::moveTo(100, 0), testsupport::release(100, 0),
        testsupport::press(50, -40, kRButton), testsupport::release(50, -40, kRButton)},
       {0.0, 90.5 / 211}},
      {"a left click above the bar does nothing",
       {testsupport::press(100, -40), testsupport::moveTo(20, -40), testsupport::release(20, -40)},
       {0.0, 1.0}},
      {"a click beside the bar picks nothing",
       {testsupport::press(220, 0), testsupport::moveTo(100, 0), testsupport::release(100, 0),
        testsupport::press(200, 0), testsupport::moveTo(20, 0), testsupport::release(20, 0)},
       {0.0, 90.5 / 211}},
      {"moving after the release drags nothing",
       {testsupport::press(9, 0), testsupport::moveTo(30, 0), testsupport::release(30, 0),
        testsupport::moveTo(200, 0, 0)},
       {20.5 / 211, 1.0}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    mount(fx);
    // The steps are in view coordinates, rows relative to the zoom bar's middle.
    std::vector<testsupport::InputStep> steps = row.steps;
    for (auto& s : steps) {
      s.x += rect.left;
      s.y += rect.top + zoomBarRow();
    }
    kit->play(steps);
    EXPECT_NEAR(graph->getZoom().start, row.out.start, 1e-12);
    EXPECT_NEAR(graph->getZoom().end, row.out.end, 1e-12);
    EXPECT_GE(graph->getZoom().end - graph->getZoom().start, 0.01 - 1e-12);
    EXPECT_EQ(graph->getDragMode(), kIRDragNone);
    EXPECT_EQ(kit->popup(), nullptr);
  }
}

TEST_F(IRGraphTest, TheChannelMenuHoldsTheChannelNamesAndPicksTheChannel) {
  testsupport::HarnessEffect& six = harness.addEffect(6);
  mount(six);
  for (int round = 0; round < 3; ++round) {
    click(5, 5);
    ASSERT_NE(kit->popup(), nullptr);
    COptionMenu* menu = graph->getChannelMenu();
    EXPECT_EQ(kit->popup()->getMenu(), menu);
    ASSERT_EQ(menu->getNbEntries(), six.getNumChannels());
    for (int32_t c = 0; c < six.getNumChannels(); ++c)
      EXPECT_STREQ(menu->getEntry(c)->getTitle(), six.getChannelName(c)) << c;
    // The pop-up hangs at the click.
    EXPECT_EQ(kit->popup()->getBox(0).left, rect.left + 5);
    kit->cancelMenu();
  }
  kit->scriptMenu({4});
  click(5, 5);
  kit->pump();
  EXPECT_EQ(kit->popup(), nullptr);
  EXPECT_EQ(graph->getChannel(), 4);
  EXPECT_FALSE(graph->isDirty()) << "redrawn";
  EXPECT_TRUE(kit->gesturesBalanced());
  // A right click on a box opens its menu too; one outside the boxes above the bar opens nothing.
  click(kWidth - 3, 3, kRButton);
  ASSERT_NE(kit->popup(), nullptr);
  EXPECT_EQ(kit->popup()->getMenu(), graph->getScaleMenu());
  kit->cancelMenu();
  click(40, 5);
  EXPECT_EQ(kit->popup(), nullptr);
}

TEST_F(IRGraphTest, AChannelBeyondTheCountShowsThatChannelModuloTheCount) {
  testsupport::HarnessEffect& three = harness.addEffect(3);
  peak(three, 0, 12, 32);  // group 2: the third channel alone
  firMode(three, 1, 1, 1);
  mount(three);
  const auto plotOf = [&](int32_t channel) {
    graph->setChannel(channel);
    kit->pump();
    return plotPixels();
  };
  const std::vector<uint32_t> first = plotOf(0), third = plotOf(2);
  EXPECT_NE(first, third);
  EXPECT_EQ(plotOf(5), third);
  EXPECT_EQ(plotOf(3), first);
  EXPECT_EQ(plotOf(-1), third);
  expectCurves(expectedRows(three, 2, {0, 1}, kWidth, graph->getPlotHeight(), true, 120));
}

TEST_F(IRGraphTest, ALinkedStereoBankShowsChannelZeroForBoth) {
  firMode(fx, 1, 1, 1);
  peak(fx, 0, 12, 64);  // the second channel alone: not linked, the channels differ
  ASSERT_FALSE(fx.getDspSettings().linked);
  const auto plotOf = [&](int32_t channel) {
    graph->setChannel(channel);
    kit->pump();
    return plotPixels();
  };
  EXPECT_NE(plotOf(0), plotOf(1));
  // A cut on both channels links them: the second channel's old kernel is not what it shows.
  peak(fx, 0, -12, 255);
  ASSERT_TRUE(fx.getDspSettings().linked);
  const std::vector<uint32_t> left = plotOf(0);
  EXPECT_EQ(plotOf(1), left);
  expectCurves(expectedRows(fx, 0, {0, 1}, kWidth, graph->getPlotHeight(), true, 120));
}

TEST_F(IRGraphTest, EditorRedrawsRebuildThePlotButNotTheGrid) {
  firMode(fx);
  kit->pump();
  ASSERT_FALSE(graph->isGridDirty());
  const std::vector<uint8_t> grid(graph->getGridLayer()->pixels(),
                                  graph->getGridLayer()->pixels() + graph->getGridLayer()->stride() * 20);
  // Scribble on the grid layer: a plot rebuild shows it, so the grid was not drawn again.
  graph->getGridLayer()->pixelAt(40, 5)[1] = 250;
  graph->setDirty(true);
  kit->pump();
  EXPECT_EQ(green(at(40, 5)), 250);
  graph->setGridDirty(true);
  kit->pump();
  EXPECT_EQ(std::memcmp(grid.data(), graph->getGridLayer()->pixels(), grid.size()), 0);
  graph->setGridDirty(false);
  EXPECT_FALSE(graph->isGridDirty());
}

// ---- Bad input

TEST_F(IRGraphTest, WithoutAnEffectOrAtTinySizesNothingBreaks) {
  kit = &harness.viewFrame(300, 300);
  auto* bare = kit->add(
      new IRGraph(CRect(10, 10, 240, 148), kGUIIRGraph, &kit->listener(), nullptr, getBitmap(101), nullptr));
  // Without fonts the labels are left out and the rest is drawn.
  auto* fontless = kit->add(
      new IRGraph(CRect(10, 150, 240, 288), kGUIIRGraph, &kit->listener(), nullptr, nullptr, nullptr));
  kit->pump();
  EXPECT_EQ(fontless->getLabelFont().getGlyphCount(), 0);
  EXPECT_EQ(kit->pixel(10 + 100, 150 + 119 + 9) & 0xFFFFFFu, 0x5785A6u) << "the zoom bar's line";
  kit->click(15, 15);
  EXPECT_EQ(kit->popup(), nullptr) << "no channels, no menu";
  kit->click(240 - 5, 15);
  EXPECT_NE(kit->popup(), nullptr) << "the scale menu has its entries";
  kit->cancelMenu();
  EXPECT_EQ(std::memcmp(bare->getPlotLayer()->pixels(), bare->getGridLayer()->pixels(),
                        std::size_t(bare->getGridLayer()->stride()) * 100),
            0);
  firMode(fx);
  kit->frame().removeView(fontless);
  for (const CRect& r : {CRect(20, 200, 20, 200), CRect(20, 200, 25, 205), CRect(20, 200, 39, 219),
                         CRect(20, 200, 21, 260), CRect(20, 200, 200, 201)}) {
    auto* tiny = kit->add(new IRGraph(r, kGUIIRGraph, &kit->listener(), &fx, getBitmap(101), getBitmap(102)));
    SCOPED_TRACE(r.width());
    EXPECT_GE(tiny->getPlotHeight(), 1);
    EXPECT_GE(tiny->getPlotWidth(), 1);
    kit->pump();
    for (CCoord x = r.left; x <= r.right; x += 3) {
      kit->drag(CPoint(x, r.bottom - 1), CPoint(x + 7, r.bottom - 1));
      kit->click(x, r.bottom - 1, kRButton);
      kit->pump();
    }
    if (kit->popup() != nullptr) kit->cancelMenu();
    EXPECT_LE(tiny->getZoom().start, tiny->getZoom().end);
    kit->frame().removeView(tiny);
  }
}

TEST_F(IRGraphTest, AnOpenMenuClosesCleanlyWhenTheGraphGoes) {
  for (bool scale : {false, true}) {
    mount(fx);
    click(scale ? kWidth - 6 : 5, 5);
    ASSERT_NE(kit->popup(), nullptr);
    kit->frame().removeView(graph);
    EXPECT_EQ(kit->popup(), nullptr);
    EXPECT_EQ(kit->frame().getFocusView(), nullptr);
    kit->pump();
    EXPECT_TRUE(kit->gesturesBalanced());
  }
  // With the frame itself going while a menu is open.
  mount(fx);
  click(5, 5);
  ASSERT_NE(kit->popup(), nullptr);
  kit->dropFrame();
}

}  // namespace
