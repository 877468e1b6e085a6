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
  void redraw() {
    graph->invalid();
    kit->pump();
  }
  // A view pixel (relative to the graph) as 0xRRGGBB.
  uint32_t at(int32_t x, int32_t y) { return kit->pixel(rect.left + x, rect.top + y) & 0xFFFFFFu; }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness* kit = nullptr;
  CRect rect;
  IRGraph* graph = nullptr;
};

TEST_F(IRGraphTest, Probe) {
  firMode(fx);
  Plug::ImpulseCopy copy;
  ASSERT_TRUE(fx.getImpulseCopy(0, copy));
  EXPECT_EQ(copy.length, 8192);
  int big = 0;
  for (int k = 0; k < copy.length; ++k)
    if (std::fabs(copy.impulse[k]) > 1e-6) {
      ++big;
      if (big < 10) printf("r[%d]=%g w=%g\n", k, copy.impulse[k], copy.window[k]);
    }
  printf("big %d w0 %g w4096 %g w4095 %g\n", big, copy.window[0], copy.window[4096], copy.window[4095]);
}

}  // namespace
