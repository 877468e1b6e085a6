// The response graph mounted alone in the kit harness over a real effect whose editor is the fake view
// hooks: its axes and zoom bar scale, the zoom limits under random wheel sequences, wheel editing of a
// band, the automatic range, the grid and zoom bar as pixels, and what it does with bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Menus.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraph.h"
#include "ui/views/Keyboard.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

constexpr uint32_t kDisplayScrollbar = graphflags::kScrollbar;
constexpr uint32_t kDisplayBackgroundMed = 2u << graphflags::kBackgroundShift;

// A graph of width x height at (offset, offset) in a frame of its own, over a real effect.
class GraphTest : public ::testing::Test {
 protected:
  void mount(int32_t width = 600, int32_t height = 219, int32_t offset = 10) {
    kit = &harness.viewFrame(width + 2 * offset, height + 2 * offset);
    rect = CRect(offset, offset, offset + width, offset + height);
    graph = kit->add(new EQGraph(rect, kGUIEQGraph, &kit->listener(), &fx, getBitmap(101), getBitmap(102)));
  }
  void SetUp() override { mount(); }

  // Sets a parameter in its units (band gains as the fraction of the gain scale they are stored as).
  void setUnits(int32_t index, float units) {
    fx.setParameter(index, fx.PlugBase::valueToNormalised(index, units));
  }
  void setBand(int32_t band, int32_t state, int32_t type, float gain = 0.0f, int32_t groups = 255) {
    setUnits(bandParam(band, kBandState), float(state));
    setUnits(bandParam(band, kBandType), float(type));
    setUnits(bandParam(band, kBandGain), gain);
    setUnits(bandParam(band, kBandGroups), float(groups));
  }
  // A point of the plot at column x and row y (view coordinates).
  CPoint at(double x, double y = 20) const { return CPoint(CCoord(rect.left + x), CCoord(rect.top + y)); }
  void redraw() {
    graph->invalid();
    kit->pump();
  }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness* kit = nullptr;
  CRect rect;
  EQGraph* graph = nullptr;
};

// ---- Arithmetic

TEST(GraphScale, ColumnsRowsAndTheZoomBarScaleRoundTrip) {
  const ZoomRange zooms[] = {{10, 22050}, {200, 6400}, {10, 20}, {30000, 96000}};
  for (const ZoomRange& zoom : zooms)
    for (int32_t width : {1, 19, 600, 1300})
      for (double x : {0.0, 0.5, width / 3.0, double(width)}) {
        const double f = frequencyOfColumn(x, zoom, width);
        EXPECT_NEAR(columnOfFrequency(f, zoom, width), x, 1e-9 * std::max(1, width));
      }
  EXPECT_DOUBLE_EQ(frequencyOfColumn(0, {200, 6400}, 1300), 200.0);
  EXPECT_DOUBLE_EQ(frequencyOfColumn(1300, {200, 6400}, 1300), 6400.0);
  EXPECT_NEAR(frequencyOfColumn(650, {200, 6400}, 1300), std::sqrt(200.0 * 6400.0), 1e-9);

  for (double range : {3.0, 12.0, 36.0})
    for (int32_t h : {1, 200}) {
      EXPECT_DOUBLE_EQ(rowOfLevel(range, range, h), 0.0);
      EXPECT_DOUBLE_EQ(rowOfLevel(-range, range, h), h);
      EXPECT_DOUBLE_EQ(rowOfLevel(0, range, h), h / 2.0);
      for (double y : {0.0, 0.25 * h, double(h)})
        EXPECT_NEAR(rowOfLevel(levelOfRow(y, range, h), range, h), y, 1e-12);
    }

  // 10 Hz sits 9.5 px from the left edge, the maximum 9.5 px from the right edge.
  for (double maximum : {22050.0, 24000.0, 48000.0, 96000.0})
    for (int32_t width : {100, 600, 1300}) {
      SCOPED_TRACE(testing::Message() << maximum << " Hz over " << width);
      EXPECT_DOUBLE_EQ(zoomBarXOfFrequency(10.0, maximum, width), 9.5);
      EXPECT_NEAR(zoomBarXOfFrequency(maximum, maximum, width), width - 9.5, 1.0);
      EXPECT_NEAR(frequencyOfZoomBarX(9.5, maximum, width), 10.0, 1e-9);
      EXPECT_NEAR(frequencyOfZoomBarX(width - 9.5, maximum, width) / maximum, 1.0, 1e-6);
      const double f = frequencyOfZoomBarX(width / 2.0, maximum, width);
      EXPECT_NEAR(zoomBarXOfFrequency(f, maximum, width), width / 2.0, 1.0);
    }
  // The spans that divide never reach 0.
  EXPECT_EQ(plotHeightOf(10, true), 1);
  EXPECT_EQ(plotHeightOf(19, true), 1);
  EXPECT_EQ(plotHeightOf(20, true), 1);
  EXPECT_EQ(plotHeightOf(219, true), 200);
  EXPECT_EQ(plotHeightOf(219, false), 219);
  EXPECT_EQ(plotWidthOf(0), 1);
  EXPECT_TRUE(std::isfinite(frequencyOfZoomBarX(5, 22050, 10)));
}

TEST(GraphScale, RoundUpToSixDb) {
  const struct {
    float in, out;
  } table[] = {{0, 3},      {2.0f, 3},   {2.1f, 3},   {-2.0f, 3},  {3.0f, 3},   {3.2f, 6},    {5.0f, 6},
               {5.2f, 6},   {6.0f, 6},   {6.2f, 12},  {7.0f, 12},  {11.1f, 12}, {-11.1f, 12}, {12.0f, 12},
               {12.5f, 18}, {18.0f, 18}, {35.2f, 36}, {36.0f, 36}, {72.0f, 72}, {NAN, 3},     {INFINITY, 3}};
  for (const auto& row : table) EXPECT_EQ(roundUpToSixDb(row.in), row.out) << row.in;
}

TEST(GraphScale, AutoRangeGrowsWithTheLargestShownGainAtTheScalesMagnitude) {
  const struct {
    const char* what;
    float fixed, scale;
    std::vector<RangeBand> bands;
    float out;
  } table[] = {
      {"no bands", 3, 18, {}, 3},
      {"7 dB over Range 3", 3, 18, {{1, 7.0f / 18}}, 12},
      {"cut counts as much as boost", 3, 18, {{1, -7.0f / 18}}, 12},
      {"negative scale: its magnitude", 3, -18, {{1, 7.0f / 18}}, 12},
      {"within the fixed range", 18, 18, {{1, 0.5f}}, 18},
      {"full gain at 36 dB", 3, 36, {{3, 1.0f}}, 36},
      {"notch skipped", 3, 36, {{6, 1.0f}}, 3},
      {"high-pass counts 0", 3, 36, {{2, 1.0f}}, 3},
      {"low-pass counts 0", 3, 36, {{5, -1.0f}}, 3},
      {"largest of several", 6, 18, {{1, 0.2f}, {4, -2.0f / 3}, {3, 0.4f}}, 12},
      {"12.5 dB", 3, 25, {{1, 0.5f}}, 18},
  };
  for (const auto& row : table)
    EXPECT_EQ(autoRangeOf(row.fixed, row.scale, row.bands.data(), int32_t(row.bands.size())), row.out)
        << row.what;
}

TEST(GraphScale, ZoomLimitsHoldAnOctaveInsideTenHertzAndTheMaximum) {
  const struct {
    ZoomRange in;
    double maximum;
    ZoomRange out;
  } table[] = {
      {{10, 22050}, 22050, {10, 22050}},
      {{5, 30000}, 22050, {10, 22050}},
      {{1000, 1500}, 22050, {750, 1500}},
      {{1000, 1999}, 22050, {999.5, 1999}},
      {{30000, 48000}, 22050, {11025, 22050}},
      // Pinned at the bottom with less than an octave: the lowest octave, never below 10 Hz.
      {{10, 14}, 22050, {10, 20}},
      {{9.89, 19.7}, 22050, {10, 20}},
  };
  for (const auto& row : table) {
    const ZoomRange out = limitZoom(row.in, row.maximum);
    EXPECT_DOUBLE_EQ(out.low, row.out.low) << row.in.low << ".." << row.in.high;
    EXPECT_DOUBLE_EQ(out.high, row.out.high) << row.in.low << ".." << row.in.high;
  }
}

// ---- The view

TEST_F(GraphTest, ConstructionStateAndKitAnswers) {
  EXPECT_TRUE(graph->isTypeOf("EQGraph"));
  EXPECT_TRUE(graph->isTypeOf("CControl"));
  EXPECT_TRUE(graph->isTypeOf("CView"));
  EXPECT_FALSE(graph->isTypeOf("nControl"));
  EXPECT_EQ(graph->getZoom(), (ZoomRange{10, 22050}));
  EXPECT_EQ(graph->getFixedRange(), 3);
  EXPECT_EQ(graph->getGroupA(), 0);
  EXPECT_EQ(graph->getGroupB(), -1);
  EXPECT_EQ(graph->getHoverBand(), -1);
  EXPECT_EQ(graph->getSelectionMask(), 0u);
  EXPECT_EQ(graph->getDisplayFlags(), 0u);
  EXPECT_EQ(graph->getSecondaryButtonMask(), 0x88);
  EXPECT_EQ(graph->getAlternateMask(), ModifierMasks::alternate());
  EXPECT_TRUE(graph->isTypeMenuWithSubtypes());
  EXPECT_GT(graph->getTypeMenu()->getNbEntries(), 0);
  EXPECT_EQ(graph->getPlotWidth(), 600);
  EXPECT_EQ(graph->getPlotHeight(), 219);
  EXPECT_EQ(graph->getCompositeLayer()->height(), 219 + EQGraph::kLayerExtraRows);
  EXPECT_EQ(graph->getGridLayer()->width(), 600);
  EXPECT_EQ(graph->getZoomBarLayer(), nullptr);
  // The embedded controls join the graph's parent, and stay out of its list of views.
  EXPECT_EQ(graph->getValueBox()->getParentView(), &kit->frame());
  EXPECT_EQ(graph->getTypeMenu()->getParentView(), &kit->frame());
  EXPECT_EQ(graph->getGroupMenu()->getParentView(), &kit->frame());
  EXPECT_EQ(graph->getValueBox()->getViewSize().width(), 70);
  EXPECT_EQ(graph->getValueBox()->getViewSize().height(), 18);
  // The group menu holds the effect's group names (stereo: "Stereo", a separator, two names).
  EXPECT_EQ(graph->getGroupMenu()->getNbEntries(), 2 + fx.getGroupNameCount());
  EXPECT_STREQ(graph->getGroupMenu()->getEntry(0)->getTitle(), "Stereo");
  graph->fillGroupMenu();
  EXPECT_EQ(graph->getGroupMenu()->getNbEntries(), 2 + fx.getGroupNameCount());
  CPoint p = at(5);
  EXPECT_EQ(graph->onMouseEntered(p, 0), kMouseEventNotImplemented);
  EXPECT_EQ(graph->onMouseExited(p, 0), kMouseEventNotImplemented);
  EXPECT_EQ(graph->findHandleAt(p, false, 100), -1);
  EXPECT_EQ(graph->getPanelParameterAt(1, 1), -1);
  graph->setHideMouse(false);
  EXPECT_FALSE(graph->isHideMouse());
}

TEST_F(GraphTest, SettersStoreWhatTheyAreGiven) {
  const struct {
    int32_t index, range;
  } ranges[] = {{0, 3}, {1, 6}, {2, 12},  {3, 18},  {4, 24}, {5, 36},
                {6, 3}, {7, 6}, {-1, 36}, {-7, 36}, {-6, 3}};
  for (const auto& r : ranges) {
    graph->setGridDirty(false);
    graph->setRangeIndex(r.index);
    EXPECT_EQ(graph->getFixedRange(), r.range) << r.index;
    EXPECT_TRUE(graph->isGridDirty());
  }
  graph->setGroupA(-1);
  graph->setGroupB(2);
  EXPECT_EQ(graph->getGroupA(), -1);
  EXPECT_EQ(graph->getGroupB(), 2);
  graph->setSelectionMask(0x80000005u);
  EXPECT_TRUE(graph->isBandSelected(0));
  EXPECT_FALSE(graph->isBandSelected(1));
  EXPECT_TRUE(graph->isBandSelected(31));
  EXPECT_FALSE(graph->isBandSelected(32));
  EXPECT_FALSE(graph->isBandSelected(-1));
  graph->setHoverBand(4);
  EXPECT_EQ(graph->getHoverBand(), 4);
  graph->setHoverBand(32);
  EXPECT_EQ(graph->getHoverBand(), 4);
  graph->setHoverBand(-1);
  EXPECT_EQ(graph->getHoverBand(), -1);
  graph->setEditFlags(0);
  EXPECT_FALSE(graph->isTypeMenuWithSubtypes());
  EXPECT_FALSE(graph->isSubtypeInPanel());
  EXPECT_EQ(graph->getTypeMenu()->getNbEntries(), 6);
  graph->setEditFlags(graphflags::kTypeMenuSubtypes | graphflags::kSubtypeInPanel);
  EXPECT_TRUE(graph->isTypeMenuWithSubtypes());
  EXPECT_TRUE(graph->isSubtypeInPanel());
  EXPECT_EQ(graph->getTypeMenu()->getNbEntries(), 6);
}

TEST_F(GraphTest, SelectBandSendsOnAndOffUnderItsTagAndKeepsItsOwn) {
  graph->setValue(0.25f);
  graph->selectBand(3, true);
  graph->selectBand(3, false);
  graph->selectBand(32, true);
  graph->selectBand(-1, true);
  EXPECT_EQ(kit->listener().summary(), "703=1 703=0");
  EXPECT_EQ(graph->getTag(), kGUIEQGraph);
  EXPECT_EQ(graph->getValue(), 0.25f);
  EXPECT_FALSE(graph->isBandSelected(3));
}

TEST_F(GraphTest, SwapAltRightExchangesTheMasks) {
  graph->setDisplayFlags(graphflags::kSwapAltRight);
  EXPECT_EQ(graph->getSecondaryButtonMask(), ModifierMasks::alternate());
  EXPECT_EQ(graph->getAlternateMask(), 0x88);
  graph->setDisplayFlags(0);
  EXPECT_EQ(graph->getSecondaryButtonMask(), 0x88);
  EXPECT_EQ(graph->getAlternateMask(), ModifierMasks::alternate());
}

TEST_F(GraphTest, TheScrollbarTakesNineteenRowsFromThePlot) {
  graph->setDisplayFlags(kDisplayScrollbar);
  EXPECT_EQ(graph->getPlotHeight(), 200);
  ASSERT_NE(graph->getZoomBarLayer(), nullptr);
  EXPECT_EQ(graph->getZoomBarLayer()->width(), 600);
  EXPECT_EQ(graph->getZoomBarLayer()->height(), 19);
  graph->setDisplayFlags(0);
  EXPECT_EQ(graph->getPlotHeight(), 219);
  EXPECT_EQ(graph->getZoomBarLayer(), nullptr);
}

// ---- Zoom

TEST_F(GraphTest, ZoomInvariantsHoldOverARandomWheelSequence) {
  nKeyboard keyboard(CRect(0, 0, 10, 10), nullptr, kGUIKeyboard, nullptr, 700, 32, nullptr);
  graph->setKeyboard(&keyboard);
  graph->setDisplayFlags(kDisplayScrollbar);
  const float rates[] = {44100, 48000, 88200, 96000, 176400, 192000};
  std::mt19937 random(20261227);
  auto pick = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  for (int step = 0; step < 3000; ++step) {
    if (step % 97 == 0) {
      fx.setSampleRate(rates[random() % 6]);
      if (step % 2 == 0) redraw();
    }
    const ZoomRange zoom = graph->getZoom();
    const double maximum = graph->getMaximumFrequency();
    double x = pick(0, 600);
    double y = pick(0, 219);
    switch (random() % 5) {
      case 0:  // over 10 Hz
        x = columnOfFrequency(10.0, zoom, 600);
        break;
      case 1:  // over the maximum
        x = std::min(599.0, columnOfFrequency(maximum, zoom, 600));
        break;
      case 2:  // on the zoom bar
        y = pick(201, 218);
        break;
      default:
        break;
    }
    float distance = float(pick(0.5, 10.0)) * (random() % 2 == 0 ? 1.0f : -1.0f);
    const CButtonState buttons = random() % 4 == 0 ? kControl : 0;
    if (random() % 3 == 0)
      EXPECT_TRUE(graph->onWheel(at(x, y), kMouseWheelAxisX, distance, buttons));
    else
      EXPECT_TRUE(graph->onWheel(at(x, y), distance, buttons));
    const ZoomRange z = graph->getZoom();
    SCOPED_TRACE(testing::Message() << "step " << step << ": " << z.low << ".." << z.high);
    ASSERT_GE(z.low, 10.0);
    ASSERT_LE(z.low, z.high / 2);
    ASSERT_LE(z.high, graph->getMaximumFrequency());
    ASSERT_EQ(keyboard.getRangeLow(), z.low);
    ASSERT_EQ(keyboard.getRangeHigh(), z.high);
  }
  graph->setKeyboard(nullptr);
}

TEST_F(GraphTest, ZoomingInKeepsTheFrequencyUnderThePointerInItsColumn) {
  harness.viewFrame(1320, 240);
  rect = CRect(10, 10, 1310, 229);
  graph = kit->add(new EQGraph(rect, kGUIEQGraph, &kit->listener(), &fx, nullptr, nullptr));
  // 200..6400 Hz, nudged so that 1 kHz falls on the pointer's column 604.
  const double column = 604;
  const double low = 1000.0 / std::pow(32.0, column / 1300.0);
  graph->setZoom({low, 32 * low});
  EXPECT_NEAR(graph->getZoom().low, 200.0, 1.0);
  const double under = frequencyOfColumn(column, graph->getZoom(), 1300);
  EXPECT_NEAR(under, 1000.0, 1e-9);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(graph->onWheel(at(column), 1.0f, 0));
    EXPECT_NEAR(frequencyOfColumn(column, graph->getZoom(), 1300) / under, 1.0, 1e-9) << i;
  }
  EXPECT_NEAR(columnOfFrequency(1000, graph->getZoom(), 1300), column, 1e-6);
  const ZoomRange z = graph->getZoom();
  EXPECT_LT(z.high / z.low, 32.0 * 0.4);  // ten steps in narrowed the span
}

TEST_F(GraphTest, OverTheZoomBarTheAnchorIsTheBarsScale) {
  graph->setDisplayFlags(kDisplayScrollbar);
  const double x = 300;
  const double m = frequencyOfZoomBarX(x, 22050, 600);
  graph->onWheel(at(x, 210), 1.0f, 0);
  const ZoomRange z = graph->getZoom();
  // The centre moved a tenth of the way to m (in logarithms) from the whole range's centre.
  const double c0 = std::sqrt(10.0 * 22050.0);
  EXPECT_NEAR(std::log(std::sqrt(z.low * z.high)), std::log(c0) + 0.1 * (std::log(m) - std::log(c0)), 1e-9);
  EXPECT_NEAR(std::sqrt(z.high / z.low), std::pow(std::sqrt(22050.0 / 10.0), 0.9), 1e-6);
}

TEST_F(GraphTest, ZoomingInAtTenHertzNeverLeavesTheLowestOctave) {
  for (int i = 0; i < 40; ++i) {
    graph->onWheel(at(0), 1.0f, 0);
    const ZoomRange z = graph->getZoom();
    ASSERT_GE(z.low, 10.0) << i;
    ASSERT_LE(z.low, z.high / 2) << i;
  }
  EXPECT_EQ(graph->getZoom(), (ZoomRange{10, 20}));
}

TEST_F(GraphTest, ControlPansAndTheHorizontalWheelPansTheOtherWay) {
  graph->setZoom({100, 1000});
  graph->onWheel(at(300), 1.0f, kControl);
  EXPECT_NEAR(std::sqrt(graph->getZoom().low * graph->getZoom().high), std::sqrt(1e5) * 1.1, 1e-6);
  graph->setZoom({100, 1000});
  graph->onWheel(at(300), kMouseWheelAxisX, 1.0f, 0);
  EXPECT_NEAR(std::sqrt(graph->getZoom().low * graph->getZoom().high), std::sqrt(1e5) * 0.9, 1e-6);
  EXPECT_NEAR(graph->getZoom().high / graph->getZoom().low, 10.0, 1e-9);
}

TEST_F(GraphTest, WithTheWheelZoomDisabledNothingChanges) {
  graph->setEditFlags(graphflags::kMousewheelZoomOff);
  graph->setZoom({100, 1000});
  kit->clearRecords();
  EXPECT_FALSE(kit->wheel(rect.left + 300, rect.top + 20, 1.0f));
  EXPECT_FALSE(graph->onWheel(at(300), kMouseWheelAxisX, 1.0f, 0));
  EXPECT_EQ(graph->getZoom(), (ZoomRange{100, 1000}));
  EXPECT_TRUE(kit->listener().events.empty());
  EXPECT_TRUE(kit->editor()->calls.empty());
}

TEST_F(GraphTest, ANonFiniteWheelStepDoesNothing) {
  graph->setZoom({100, 1000});
  graph->setHoverBand(2);
  for (float d : {NAN, INFINITY, -INFINITY}) {
    EXPECT_FALSE(graph->onWheel(at(300), d, 0));
    EXPECT_FALSE(graph->onWheel(at(300), kMouseWheelAxisX, d, 0));
  }
  graph->setHoverBand(-1);
  EXPECT_FALSE(graph->onWheel(at(300), NAN, 0));
  EXPECT_EQ(graph->getZoom(), (ZoomRange{100, 1000}));
  EXPECT_TRUE(kit->listener().events.empty());
}

TEST_F(GraphTest, ANewSampleRateWidensZoomHighAtTheNextGridRedraw) {
  redraw();
  EXPECT_EQ(graph->getZoom().high, 22050.0);
  fx.setSampleRate(96000);
  EXPECT_EQ(graph->getZoom().high, 22050.0);  // not before the grid is drawn again
  graph->setGridDirty(true);
  kit->pump();
  EXPECT_EQ(graph->getMaximumFrequency(), 48000.0f);
  EXPECT_EQ(graph->getZoom().high, 48000.0);
}

TEST_F(GraphTest, AGraphOverA48kHzEffectShowsUpTo24kHzFromItsFirstGrid) {
  fx.setSampleRate(48000);
  mount();
  EXPECT_EQ(graph->getZoom().high, 22050.0);
  redraw();
  EXPECT_EQ(graph->getZoom(), (ZoomRange{10, 24000}));
}

TEST_F(GraphTest, ALowerSampleRateKeepsZoomLowUnderHalfOfZoomHigh) {
  fx.setSampleRate(96000);
  redraw();
  graph->setZoom({30000, 48000});
  fx.setSampleRate(44100);
  redraw();
  EXPECT_EQ(graph->getZoom(), (ZoomRange{11025, 22050}));
}

// ---- Wheel editing

TEST_F(GraphTest, WheelEditingPicksTheParameterByTypeAndModifiers) {
  const struct {
    const char* what;
    int32_t type;
    bool filterDragsQ, control, ctrlGain;
    int32_t field;
  } table[] = {
      {"peak", 1, false, false, false, kBandQ},
      {"high-pass: slope", 2, false, false, false, kBandSlope},
      {"low-pass: slope", 5, false, false, false, kBandSlope},
      {"high-pass, Filter Drags Q", 2, true, false, false, kBandQ},
      {"low shelf", 3, false, false, false, kBandQ},
      {"high shelf", 4, false, false, true, kBandQ},
      {"notch", 6, false, false, false, kBandQ},
      {"Control, MouseWheel Ctrl Freq", 1, false, true, false, kBandFrequency},
      {"Control, MouseWheel Ctrl Gain", 1, false, true, true, kBandGain},
      {"Control on a high-pass", 2, false, true, true, kBandGain},
      {"Control on a low-pass, Freq", 5, true, true, false, kBandFrequency},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    setBand(5, 2, row.type);
    graph->setDisplayFlags(row.filterDragsQ ? graphflags::kFilterDragsQ : 0);
    graph->setEditFlags(row.ctrlGain ? graphflags::kWheelCtrlGain : 0);
    graph->setHoverBand(5);
    kit->clearRecords();
    const CButtonState buttons = row.control ? kControl : 0;
    EXPECT_TRUE(graph->onWheel(at(300), 1.0f, buttons));
    const int32_t parameter = bandParam(5, row.field);
    EXPECT_EQ(graph->getWheelParameter(), parameter);
    ASSERT_EQ(kit->listener().changes().size(), 2u);
    EXPECT_EQ(kit->listener().changes()[0].tag, parameter);
    EXPECT_EQ(kit->listener().changes()[1].tag, kGUIEQGraph);
    EXPECT_EQ(kit->editor()->calls.front(), (testsupport::RecordingEditor::Call{true, parameter}));
    graph->trackHover(CPoint(rect.left + 300, rect.top + 20), 0);  // the pointer where it turned
    EXPECT_TRUE(graph->isWheelEditOpen());
    graph->trackHover(CPoint(rect.left + 301, rect.top + 20), 0);  // a move without buttons ends the edit
    EXPECT_FALSE(graph->isWheelEditOpen());
    EXPECT_TRUE(kit->gesturesBalanced());
    EXPECT_EQ(graph->getTag(), kGUIEQGraph);
  }
}

TEST_F(GraphTest, WheelStepsAreScaledSignedAndBounded) {
  const float plotHeight = 219.0f;
  const float inc = 0.1f;
  const struct {
    const char* what;
    int32_t type;
    uint32_t display;
    CButtonState buttons;
    float distance;
    float step;
  } table[] = {
      {"Q down for a step up", 1, 0, 0, 1.0f, -inc * 1.5f / plotHeight},
      {"Q, Inverted Q", 1, graphflags::kInvertedQ, 0, 1.0f, inc * 1.5f / plotHeight},
      {"two steps", 1, 0, 0, -2.0f, 2 * inc * 1.5f / plotHeight},
      {"fine: a tenth", 1, 0, kShift, 1.0f, -0.1f * inc * 1.5f / plotHeight},
      {"slope doubled", 2, 0, 0, 1.0f, -2 * inc * 1.5f / plotHeight},
      {"slope ignores Inverted Q", 2, graphflags::kInvertedQ, 0, 1.0f, -2 * inc * 1.5f / plotHeight},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    setBand(1, 2, row.type);
    graph->setDisplayFlags(row.display);
    graph->setHoverBand(1);
    kit->clearRecords();
    graph->onWheel(at(300), row.distance, row.buttons);
    const int32_t parameter = graph->getWheelParameter();
    const float start = fx.getParameter(parameter);
    ASSERT_EQ(kit->listener().changes().size(), 2u);
    EXPECT_NEAR(kit->listener().changes()[0].value, start + row.step, 1e-7);
    kit->click(rect.left + 300, rect.top + 20);
  }
  // Bounded to 0..1.
  setBand(1, 2, 1);
  setUnits(bandParam(1, kBandQ), 50.0f);
  graph->setDisplayFlags(graphflags::kInvertedQ);
  graph->setHoverBand(1);
  kit->clearRecords();
  graph->onWheel(at(300), 1000.0f, 0);
  EXPECT_EQ(kit->listener().changes()[0].value, 1.0f);
  kit->click(rect.left + 300, rect.top + 20);
}

TEST_F(GraphTest, OneGesturePerParameterOverManyWheelSteps) {
  setBand(2, 2, 1);
  graph->setHoverBand(2);
  for (int i = 0; i < 5; ++i) kit->wheel(rect.left + 300, rect.top + 20, 1.0f);
  const int32_t q = bandParam(2, kBandQ), gain = bandParam(2, kBandGain);
  graph->setEditFlags(graphflags::kWheelCtrlGain);
  for (int i = 0; i < 3; ++i) kit->wheel(rect.left + 300, rect.top + 20, 1.0f, kControl);
  graph->trackHover(CPoint(rect.left + 300, rect.top + 20), kLButton);  // a button held: still open
  EXPECT_TRUE(graph->isWheelEditOpen());
  EXPECT_EQ(kit->listener().changes().size(), 16u);
  kit->click(rect.left + 300, rect.top + 20);  // the next press ends it
  using Call = testsupport::RecordingEditor::Call;
  EXPECT_EQ(kit->editor()->calls, (std::vector<Call>{{true, q}, {false, q}, {true, gain}, {false, gain}}));
  EXPECT_TRUE(kit->gesturesBalanced());
  EXPECT_EQ(kit->frame().getFocusView(), graph);
}

TEST_F(GraphTest, ASelectedBandIsEditedOverAnEmptyPlotTheLowestFirst) {
  setBand(9, 2, 1);
  setBand(4, 2, 1);
  graph->setSelectionMask((1u << 9) | (1u << 4));
  graph->setZoom({100, 1000});
  EXPECT_TRUE(graph->onWheel(at(300), 1.0f, 0));
  EXPECT_EQ(graph->getHoverBand(), 4);
  EXPECT_EQ(graph->getWheelParameter(), bandParam(4, kBandQ));
  EXPECT_EQ(graph->getZoom(), (ZoomRange{100, 1000}));
  kit->click(rect.left + 300, rect.top + 20);
  EXPECT_TRUE(kit->gesturesBalanced());
}

TEST_F(GraphTest, AGraphTakenOutOfTheTreeEndsItsWheelEdit) {
  setBand(0, 2, 1);
  graph->setHoverBand(0);
  graph->onWheel(at(300), 1.0f, 0);
  kit->frame().removeView(graph);
  EXPECT_TRUE(kit->gesturesBalanced());
}

// ---- Drawing

// The brightest channel of a frame pixel.
int level(uint32_t argb) { return std::max({int(argb >> 16 & 255), int(argb >> 8 & 255), int(argb & 255)}); }

TEST_F(GraphTest, GridRowsAndLabelsSitWhereTheRangeSaysWithAndWithoutTheScrollbar) {
  for (uint32_t scrollbar : {0u, kDisplayScrollbar})
    for (int32_t index = 0; index < 6; ++index) {
      graph->setDisplayFlags(kDisplayBackgroundMed | scrollbar);
      graph->setEditFlags(0);
      graph->setRangeIndex(index);
      redraw();
      const int32_t range = kGraphRanges[std::size_t(index)];
      const int32_t h = graph->getPlotHeight();
      const int32_t n = range / 3 + 1;
      SCOPED_TRACE(testing::Message()
                   << "range " << range << (scrollbar ? " with" : " without") << " scrollbar");
      ASSERT_EQ(graph->getDbGridLines(), n);
      // Column 3: left of every label, clear of the frequency lines at this zoom.
      const int32_t x = 3;
      for (int32_t i = 0; i < n; ++i) {
        const int32_t y = i * (h - 1) / (n - 1);
        const int lit = std::max(level(kit->pixel(rect.left + x, rect.top + y)),
                                 level(kit->pixel(rect.left + x, rect.top + y - (y > 0 ? 1 : 0))));
        EXPECT_GT(lit, 0) << "line " << i << " at row " << y;
        if (y >= 4 && y + 4 < h) {
          EXPECT_EQ(level(kit->pixel(rect.left + x, rect.top + y + 3)), 0) << "below line " << i;
        }
        // The label: white text ending 4 px from the right edge, none on the bottom line.
        char text[16];
        std::snprintf(text, sizeof text, "%2.0fdB", double(range - 6 * i));
        BitmapFont font(getBitmap(101));
        const int32_t w = font.getStringWidth(text);
        int32_t ly = std::max(2, y - 4);
        if (ly + 9 >= h) ly = h - 9;
        int brightest = 0;
        for (int32_t yy = ly; yy < ly + 9; ++yy)
          for (int32_t xx = 600 - w - 4; xx < 600 - 4; ++xx)
            brightest = std::max(brightest, level(kit->pixel(rect.left + xx, rect.top + yy)));
        if (i < n - 1) {
          EXPECT_GE(brightest, 200) << text;
        }
      }
    }
  kit->writePng("views/eq_graph_grid.png");
}

TEST_F(GraphTest, TheZoomBarShowsTheZoomInItsRows) {
  graph->setDisplayFlags(kDisplayScrollbar | kDisplayBackgroundMed);
  graph->setZoom({100, 1000});
  redraw();
  kit->writePng("views/eq_graph_zoom_bar.png");
  // The bar between the handles in the accent colour, at its middle row.
  const double xl = zoomBarXOfFrequency(100, 22050, 600), xr = zoomBarXOfFrequency(1000, 22050, 600);
  EXPECT_EQ(kit->pixel(rect.left + int32_t((xl + xr) / 2), rect.bottom - 10) & 0xFFFFFF, 0x5785A6u);
  EXPECT_NE(kit->pixel(rect.left + int32_t(xr) + 20, rect.bottom - 10) & 0xFFFFFF, 0x5785A6u);
  // Without the scrollbar those rows are plot.
  graph->setDisplayFlags(kDisplayBackgroundMed);
  redraw();
  EXPECT_NE(kit->pixel(rect.left + int32_t((xl + xr) / 2), rect.bottom - 10) & 0xFFFFFF, 0x5785A6u);
}

TEST_F(GraphTest, ADrawWithoutDirtyLayersOnlyBlits) {
  graph->setDisplayFlags(kDisplayBackgroundMed);
  redraw();
  EXPECT_EQ(graph->getRange(), 3.0f);
  const std::vector<uint32_t> before = kit->pixels(rect);
  // A band boosted by 7 dB needs 12 dB; without an invalidation the picture stays.
  setBand(0, 2, 1, 7.0f / 18.0f);
  kit->frame().invalidRect(rect);
  kit->pump();
  EXPECT_EQ(kit->pixels(rect), before);
  EXPECT_EQ(graph->getRange(), 3.0f);
  redraw();
  EXPECT_EQ(graph->getRange(), 12.0f);
  EXPECT_NE(kit->pixels(rect), before);
}

TEST_F(GraphTest, AutoRangeReadsOnlyShownBandsThatAreNotOff) {
  const struct {
    const char* what;
    int32_t state, type;
    float gain;
    int32_t groups;
    float scale;
    float range;
  } table[] = {
      {"off", 0, 1, 1.0f, 255, 18, 3},
      {"bypassed counts", 1, 1, 7.0f / 18, 255, 18, 12},
      {"on", 2, 1, 7.0f / 18, 255, 18, 12},
      {"not in group A", 2, 1, 1.0f, 0x7F, 18, 3},
      {"group A only", 2, 1, 1.0f, 0x80, 18, 18},
      {"negative scale", 2, 1, -0.5f, 255, -36, 18},
      {"notch", 2, 6, 1.0f, 255, 36, 3},
      {"high-pass", 2, 2, 1.0f, 255, 36, 3},
  };
  for (const auto& row : table) {
    setBand(0, row.state, row.type, row.gain, row.groups);
    setUnits(kScale, row.scale);
    EXPECT_EQ(graph->autoRange(), row.range) << row.what;
  }
  // Group B shows what group A does not.
  setBand(0, 2, 1, 1.0f, 0x20);
  setUnits(kScale, 18);
  EXPECT_EQ(graph->autoRange(), 3.0f);
  graph->setGroupB(2);
  EXPECT_EQ(graph->autoRange(), 18.0f);
}

TEST_F(GraphTest, AViewUnderOnePixelHasNoLayersAndDrawsNothing) {
  for (CRect tiny : {CRect(10, 10, 10, 50), CRect(10, 10, 50, 10), CRect(10, 10, 9, 50)}) {
    auto* g = kit->add(new EQGraph(tiny, kGUIEQGraph, &kit->listener(), &fx, getBitmap(101), nullptr));
    EXPECT_EQ(g->getCompositeLayer(), nullptr);
    EXPECT_EQ(g->getGridLayer(), nullptr);
    g->setDisplayFlags(kDisplayScrollbar);
    EXPECT_EQ(g->getZoomBarLayer(), nullptr);
    EXPECT_GE(g->getPlotWidth(), 1);
    EXPECT_GE(g->getPlotHeight(), 1);
    g->invalid();
    kit->pump();
    EXPECT_TRUE(g->onWheel(CPoint(10, 10), 1.0f, 0));
    kit->frame().removeView(g);
  }
}

TEST_F(GraphTest, AShortViewWithTheScrollbarDrawsWithAPlotOfOneRow) {
  auto* g = kit->add(new EQGraph(CRect(10, 10, 110, 20), kGUIEQGraph, &kit->listener(), &fx, getBitmap(101),
                                 getBitmap(102)));
  g->setDisplayFlags(kDisplayScrollbar);
  EXPECT_EQ(g->getPlotHeight(), 1);
  g->invalid();
  kit->pump();
  EXPECT_TRUE(g->onWheel(CPoint(50, 15), 1.0f, 0));
  g->invalid();
  kit->pump();
}

TEST_F(GraphTest, ACopyOwnsWhatItFreesAndDrawsTheSame) {
  graph->setDisplayFlags(kDisplayScrollbar | kDisplayBackgroundMed);
  graph->setZoom({50, 5000});
  graph->setRangeIndex(2);
  redraw();
  const std::vector<uint32_t> before = kit->pixels(rect);
  auto* copy = static_cast<EQGraph*>(graph->newCopy());
  EXPECT_EQ(copy->getZoom(), graph->getZoom());
  EXPECT_EQ(copy->getFixedRange(), 12);
  EXPECT_NE(copy->getCompositeLayer(), graph->getCompositeLayer());
  EXPECT_NE(copy->getValueBox(), graph->getValueBox());
  kit->frame().removeView(graph);
  graph = kit->add(copy);
  redraw();
  EXPECT_EQ(kit->pixels(rect), before);
}

}  // namespace
