// The response graph's band detail panel and readout lines: the layout arithmetic as tables (Type1 with its
// fitting into the plot, the Type2 column), the regions a band gets in the graph, the parameter under a
// point, the menus and the value box a click hands the press to, the panel's pixels in both looks, and the
// readouts against the curve pass's own numbers and the axis formula.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "dsp/EQ.h"
#include "dsp/SubtypeNames.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Menus.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphPanelLayout.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

constexpr uint32_t kGain = kBandControlGain, kFreq = kBandControlFrequency, kQ = kBandControlQ,
                   kExtra = kBandControlExtra, kSlope = kBandControlSlope;
constexpr int32_t kTypePeak = 1, kTypeHighPass = 2, kTypeLowShelf = 3, kTypeNotch = 6;

// Display word bits: "Tooltips" (21-22), "Crosshairs" (23), "Readout" (5-6); edit word: "Tooltip for
// Subtype" (14).
constexpr uint32_t tooltips(uint32_t mode) { return mode << 21; }
constexpr uint32_t kCrosshairsOn = 1u << 23;
constexpr uint32_t readout(uint32_t choice) { return choice << 5; }
constexpr uint32_t kSubtypeBox = 1u << 14;

std::string str(const CRect& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "]";
}
// A glyph's fully covered pixel: the colour to a level or two (the blend rounds 255 to 254).
bool nearly(uint32_t rgb, uint32_t colour) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(rgb >> shift & 255) - int(colour >> shift & 255)) > 2) return false;
  return true;
}
bool white(uint32_t rgb) { return nearly(rgb, 0xFFFFFF); }
bool empty(const CRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// ---- Layout arithmetic

TEST(PanelLayout, RegionsByHandlePositionModeSubtypeBoxAndControls) {
  const CRect none;
  struct Case {
    const char* what;
    BandPanelInput in;
    // tab, groups, type, delete, frequency, gain, Q, extra, subtype
    BandPanelRegions expected;
  };
  const Case cases[] = {
      {"Type1 in the middle",
       {300.3, 100.7, kGain | kFreq | kQ, kPanelType1, false, 600, 200},
       {CRect(205, 128, 230, 146), CRect(230, 128, 300, 146), CRect(300, 128, 370, 146),
        CRect(370, 128, 395, 146), CRect(265, 57, 335, 75), CRect(205, 91, 275, 109),
        CRect(325, 91, 395, 109), none, none}},
      {"Type1 with the subtype box and the extra control beside Q",
       {300, 100, kGain | kFreq | kQ | kExtra, kPanelType1, true, 600, 200},
       {CRect(177, 128, 195, 146), CRect(195, 128, 265, 146), CRect(265, 128, 335, 146),
        CRect(405, 128, 423, 146), CRect(265, 57, 335, 75), CRect(205, 91, 275, 109),
        CRect(325, 91, 395, 109), CRect(405, 91, 475, 109), CRect(335, 128, 405, 146)}},
      {"Type1 extra control without Q takes Q's place",
       {300, 100, kGain | kFreq | kExtra, kPanelType1, false, 600, 200},
       {CRect(205, 128, 230, 146), CRect(230, 128, 300, 146), CRect(300, 128, 370, 146),
        CRect(370, 128, 395, 146), CRect(265, 57, 335, 75), CRect(205, 91, 275, 109), none,
        CRect(325, 91, 395, 109), none}},
      {"Type1 near the left edge: the top row moves in whole, the gain box goes right of Q and extra",
       {3, 100, kGain | kFreq | kQ | kExtra, kPanelType1, false, 600, 200},
       {CRect(0, 128, 25, 146), CRect(25, 128, 94, 146), CRect(94, 128, 164, 146), CRect(164, 128, 189, 146),
        CRect(0, 57, 69, 75), CRect(188, 91, 258, 109), CRect(28, 91, 98, 109), CRect(108, 91, 178, 109),
        none}},
      {"Type1 near the top: the frequency box goes below the top row",
       {300, 5, kGain | kFreq | kQ, kPanelType1, false, 600, 200},
       {CRect(205, 33, 230, 51), CRect(230, 33, 300, 51), CRect(300, 33, 370, 51), CRect(370, 33, 395, 51),
        CRect(265, 61, 335, 79), CRect(205, 0, 275, 17), CRect(325, 0, 395, 17), none, none}},
      {"Type1 near the bottom: the top row goes above the frequency box",
       {300, 195, kGain | kFreq | kQ, kPanelType1, false, 600, 200},
       {CRect(205, 124, 230, 142), CRect(230, 124, 300, 142), CRect(300, 124, 370, 142),
        CRect(370, 124, 395, 142), CRect(265, 152, 335, 170), CRect(205, 182, 275, 200),
        CRect(325, 182, 395, 200), none, none}},
      {"Type1 notch at the right edge: Q takes the gain box's place, the row moves left by the excess",
       {590, 100, kFreq | kQ, kPanelType1, false, 600, 200},
       {CRect(410, 128, 435, 146), CRect(435, 128, 505, 146), CRect(505, 128, 575, 146),
        CRect(575, 128, 600, 146), CRect(530, 57, 600, 75), none, CRect(495, 91, 565, 109), none, none}},
      {"Type1 at the right edge with a gain: extra, then Q, go left of the leftmost box",
       {560, 100, kGain | kFreq | kQ | kExtra, kPanelType1, true, 600, 200},
       {CRect(354, 128, 372, 146), CRect(372, 128, 442, 146), CRect(442, 128, 512, 146),
        CRect(582, 128, 600, 146), CRect(525, 57, 595, 75), CRect(465, 91, 535, 109),
        CRect(305, 91, 375, 109), CRect(385, 91, 455, 109), CRect(512, 128, 582, 146)}},
      {"Type1 high-pass: the slope takes the gain box",
       {300, 100, kFreq | kSlope, kPanelType1, false, 600, 200},
       {CRect(205, 128, 230, 146), CRect(230, 128, 300, 146), CRect(300, 128, 370, 146),
        CRect(370, 128, 395, 146), CRect(265, 57, 335, 75), CRect(205, 91, 275, 109), none, none, none}},
      {"Type2 in the upper half, the column fits above",
       {300, 95, kGain | kFreq | kQ, kPanelType2, false, 600, 200},
       {CRect(245, 15, 260, 31), CRect(260, 15, 300, 31), CRect(300, 15, 340, 31), CRect(340, 15, 355, 31),
        CRect(245, 31, 355, 47), CRect(245, 47, 355, 63), CRect(245, 63, 355, 79), none, none}},
      {"Type2 in the upper half, no room above: below",
       {300, 50, kGain | kFreq | kQ, kPanelType2, false, 600, 200},
       {CRect(245, 64, 260, 80), CRect(260, 64, 300, 80), CRect(300, 64, 340, 80), CRect(340, 64, 355, 80),
        CRect(245, 80, 355, 96), CRect(245, 96, 355, 112), CRect(245, 112, 355, 128), none, none}},
      {"Type2 in the lower half, the column fits below",
       {300, 100, kGain | kFreq | kQ, kPanelType2, false, 600, 200},
       {CRect(245, 114, 260, 130), CRect(260, 114, 300, 130), CRect(300, 114, 340, 130),
        CRect(340, 114, 355, 130), CRect(245, 130, 355, 146), CRect(245, 146, 355, 162),
        CRect(245, 162, 355, 178), none, none}},
      {"Type2 in the lower half, no room below: above",
       {300, 120, kGain | kFreq | kQ, kPanelType2, false, 600, 200},
       {CRect(245, 40, 260, 56), CRect(260, 40, 300, 56), CRect(300, 40, 340, 56), CRect(340, 40, 355, 56),
        CRect(245, 56, 355, 72), CRect(245, 72, 355, 88), CRect(245, 88, 355, 104), none, none}},
      {"Type2 rows in order: subtype, frequency, gain, Q, extra; centre held at 55",
       {10, 100, kGain | kFreq | kQ | kExtra, kPanelType2, true, 600, 300},
       {CRect(0, 114, 15, 130), CRect(15, 114, 55, 130), CRect(55, 114, 95, 130), CRect(95, 114, 110, 130),
        CRect(0, 146, 110, 162), CRect(0, 162, 110, 178), CRect(0, 178, 110, 194), CRect(0, 194, 110, 210),
        CRect(0, 130, 110, 146)}},
      {"Type2 notch at the right edge: centre held at width - 57, no gain row",
       {590, 100, kFreq | kQ, kPanelType2, false, 600, 200},
       {CRect(488, 114, 503, 130), CRect(503, 114, 543, 130), CRect(543, 114, 583, 130),
        CRect(583, 114, 598, 130), CRect(488, 130, 598, 146), none, CRect(488, 146, 598, 162), none, none}},
      {"Tooltips None", {300, 100, kGain | kFreq | kQ, kPanelNone, true, 600, 200}, {}},
      {"an undefined Tooltips value", {300, 100, kGain | kFreq | kQ, 3, true, 600, 200}, {}},
      {"a handle that is not a number", {NAN, 100, kGain | kFreq | kQ, kPanelType1, true, 600, 200}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BandPanelRegions got = layoutBandPanelRegions(c.in);
    for (int32_t i = 0; i < kPanelRegionCount; ++i)
      EXPECT_EQ(str(got[std::size_t(i)]), str(c.expected[std::size_t(i)])) << "region " << i;
  }
}

// Every combination of controls the filter model gives, over the plot: the boxes stay inside a plot large
// enough for them and never overlap.
TEST(PanelLayout, BoxesStayInsideALargeEnoughPlotAndNeverOverlap) {
  const uint32_t controlSets[] = {kFreq,
                                  kFreq | kSlope,
                                  kFreq | kSlope | kQ,
                                  kGain | kFreq,
                                  kGain | kFreq | kExtra,
                                  kGain | kFreq | kQ,
                                  kGain | kFreq | kQ | kExtra,
                                  kFreq | kQ};
  int checked = 0;
  for (int32_t mode : {kPanelType1, kPanelType2})
    for (bool subtype : {false, true})
      for (uint32_t controls : controlSets)
        for (double x = 0; x < 600; x += 7.3)
          for (double y = 0; y <= 300; y += 6.1) {
            const BandPanelInput in{x, y, controls, mode, subtype, 600, 300};
            const BandPanelRegions r = layoutBandPanelRegions(in);
            for (int32_t i = 0; i < kPanelRegionCount; ++i) {
              const CRect& a = r[std::size_t(i)];
              if (empty(a)) continue;
              ASSERT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= 600 && a.bottom <= 300 && !a.isEmpty())
                  << "mode " << mode << " at " << x << "," << y << " region " << i << " " << str(a);
              for (int32_t j = i + 1; j < kPanelRegionCount; ++j) {
                const CRect& b = r[std::size_t(j)];
                if (empty(b)) continue;
                const bool apart =
                    a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
                ASSERT_TRUE(apart) << "mode " << mode << " at " << x << "," << y << " regions " << i << " "
                                   << str(a) << " and " << j << " " << str(b);
              }
              ++checked;
            }
          }
  EXPECT_GT(checked, 10000);
}

TEST(PanelLayout, HitTestingFieldsAndTexts) {
  BandPanelRegions r{};
  r[kPanelGroups] = CRect(10, 10, 50, 20);
  r[kPanelSubtype] = CRect(40, 10, 80, 20);  // overlapping: the last one wins
  EXPECT_EQ(panelRegionIndexAt(r, 10, 10), kPanelGroups);
  EXPECT_EQ(panelRegionIndexAt(r, 45, 15), kPanelSubtype);
  EXPECT_EQ(panelRegionIndexAt(r, 80, 15), -1);  // right and bottom edges are outside
  EXPECT_EQ(panelRegionIndexAt(r, 20, 20), -1);
  EXPECT_EQ(panelRegionIndexAt(r, 0, 0), -1);  // empty regions hold nothing

  const struct {
    int32_t region;
    uint32_t controls;
    int32_t field;
  } fields[] = {{kPanelTab, 0, kBandState},
                {kPanelGroups, 0, kBandGroups},
                {kPanelType, 0, kBandType},
                {kPanelDelete, 0, kBandState},
                {kPanelFrequency, 0, kBandFrequency},
                {kPanelGain, kGain, kBandGain},
                {kPanelGain, kFreq | kSlope, kBandSlope},
                {kPanelQ, kQ, kBandQ},
                {kPanelExtra, kExtra, kBandShift},
                {kPanelSubtype, 0, kBandSubtype},
                {9, 0, -1},
                {-1, 0, -1}};
  for (const auto& f : fields) EXPECT_EQ(panelRegionField(f.region, f.controls), f.field) << f.region;

  const char* abbreviations[] = {nullptr, "Peak", "HPF", "LSh", "HSh", "LPF", "Ntch", nullptr};
  for (int32_t type = 0; type <= 7; ++type) {
    const char* got = bandTypeAbbreviation(type);
    if (abbreviations[type] == nullptr)
      EXPECT_EQ(got, nullptr) << type;
    else
      EXPECT_STREQ(got, abbreviations[type]) << type;
  }
  EXPECT_EQ(bandTypeAbbreviation(-1), nullptr);

  // Subtype names through the type's table: peak 14, pass 10, shelves 8, notch none.
  const struct {
    int32_t type, count;
  } tables[] = {{1, 14}, {2, 10}, {3, 8}, {4, 8}, {5, 10}, {6, 0}, {0, 0}, {7, 0}};
  for (const auto& t : tables) {
    for (int32_t s = 1; s <= t.count; ++s)
      EXPECT_STRNE(panelSubtypeName(t.type, s), "-") << t.type << "/" << s;
    EXPECT_STREQ(panelSubtypeName(t.type, t.count + 1), "-") << t.type;
    EXPECT_STREQ(panelSubtypeName(t.type, 0), "-") << t.type;
  }
  EXPECT_STREQ(panelSubtypeName(1, 1), PeakSubtypeNames[0]);
  EXPECT_STREQ(panelSubtypeName(5, 10), PassSubtypeNames[9]);
}

// ---- The panel in a graph over a real effect

// Reaches the state the mouse editing keeps, so the panel can be shown without it.
class PanelGraph : public EQGraph {
 public:
  using EQGraph::EQGraph;
  void showPanel(int32_t band, float opacity = 1.0f) {
    panelBand = band;
    panelOpacity = opacity;
    selected[std::size_t(band)] = 1;
    invalid();
  }
  void hidePanelSelection(int32_t band) { selected[std::size_t(band)] = 0; }
  void setLastMouse(CPoint frame) { lastMousePosition = frame; }
  void setAnalyserScale(double top, double range) {
    analyserTop = top;
    analyserRange = range;
  }
  std::vector<double>& levels(int32_t source) { return source == 0 ? analyserLevels1 : analyserLevels2; }
};

struct Band {
  int32_t state = 2, type = kTypePeak;
  double gain = 0, hz = 1000, q = 1;
  int32_t groups = 255, subtype = 2;
  double shift = 0, slope = 18;
};

// The graph mounted alone over a real effect (band colours from the fake hooks).
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override { mount(); }
  void mount(int32_t width = 600, int32_t height = 200) {
    kit = &harness.viewFrame(width + 20, height + 20);
    rect = CRect(10, 10, 10 + width, 10 + height);
    graph =
        kit->add(new PanelGraph(rect, kGUIEQGraph, &kit->listener(), &fx, getBitmap(101), getBitmap(102)));
    for (int32_t b = 0; b < 32; ++b) harness.viewHooks()->colours[std::size_t(b)] = 0x0000C0;  // red
  }
  void setUnits(int32_t index, double units) {
    fx.setParameter(index, fx.PlugBase::valueToNormalised(index, float(units)));
  }
  void setBand(int32_t b, const Band& band) {
    setUnits(bandParam(b, kBandState), band.state);
    setUnits(bandParam(b, kBandGroups), band.groups);
    setUnits(bandParam(b, kBandType), band.type);
    setUnits(bandParam(b, kBandSubtype), band.subtype);
    setUnits(bandParam(b, kBandGain), band.gain);
    setUnits(bandParam(b, kBandFrequency), band.hz);
    setUnits(bandParam(b, kBandQ), band.q);
    setUnits(bandParam(b, kBandShift), band.shift);
    setUnits(bandParam(b, kBandSlope), band.slope);
    fx.updateDsp(true);
  }
  void look(uint32_t display, uint32_t edit = 0) {
    graph->setDisplayFlags(display);
    graph->setEditFlags(edit);
  }
  void redraw() {
    fx.updateDsp(true);
    graph->invalid();
    kit->pump();
  }
  // The composite layer's pixel at view coordinates, as 0x00RRGGBB.
  uint32_t at(int32_t x, int32_t y) const {
    const uint8_t* p = graph->getCompositeLayer()->pixelAt(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  BandPanelRegions expectedRegions(int32_t band, int32_t mode, bool subtype) {
    double x = 0, y = 0;
    graph->getHandlePosition(band, x, y);
    return layoutBandPanelRegions(
        {x, y, fx.getBandControlFlags(band), mode, subtype, graph->getPlotWidth(), graph->getPlotHeight()});
  }
  // The point in the frame (the graph's parent) at a region's centre.
  CPoint centreOf(int32_t region) const {
    const CRect& r = graph->getPanelRegion(region);
    return CPoint(rect.left + (r.left + r.right) / 2, rect.top + (r.top + r.bottom) / 2);
  }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness* kit = nullptr;
  CRect rect;
  PanelGraph* graph = nullptr;
};

TEST_F(PanelTest, ABandGetsTheRegionsOfItsHandleControlsAndLook) {
  setBand(3, {.gain = 0.5, .hz = 800, .q = 2, .subtype = 1});  // peak subtype 1 has the extra control too
  harness.viewHooks()->colours[3] = 0x123456;
  const struct {
    uint32_t display, edit;
    int32_t mode;
    bool subtype;
  } looks[] = {{tooltips(1), 0, 1, false},
               {tooltips(1), kSubtypeBox, 1, true},
               {tooltips(2), 0, 2, false},
               {tooltips(2), kSubtypeBox, 2, true}};
  for (const auto& l : looks) {
    SCOPED_TRACE(l.mode * 10 + l.subtype);
    look(l.display, l.edit);
    redraw();
    graph->layoutBandPanel(3);
    const BandPanelRegions expected = expectedRegions(3, l.mode, l.subtype);
    for (int32_t i = 0; i < kPanelRegionCount; ++i)
      EXPECT_EQ(str(graph->getPanelRegion(i)), str(expected[std::size_t(i)])) << i;
    EXPECT_FALSE(empty(graph->getPanelRegion(kPanelExtra)));
    EXPECT_EQ(graph->getPanelMode(), l.mode);
    double x = 0, y = 0;
    graph->getHandlePosition(3, x, y);
    EXPECT_EQ(graph->getPanelAnchor(), CPoint(int32_t(x), int32_t(y)));
    EXPECT_EQ(graph->getPanelColour(), 0x123456);
  }

  // "Tooltips" None: no regions, but the anchor and colour are kept for the cross-hairs.
  look(tooltips(0));
  harness.viewHooks()->colours[3] = 0x00FF00;
  graph->layoutBandPanel(3);
  for (int32_t i = 0; i < kPanelRegionCount; ++i) EXPECT_TRUE(empty(graph->getPanelRegion(i))) << i;
  EXPECT_EQ(graph->getPanelMode(), 0);
  EXPECT_EQ(graph->getPanelColour(), 0x00FF00);

  // Band -1, and a band in neither shown group, clear the regions and lay out nothing.
  look(tooltips(1));
  graph->layoutBandPanel(3);
  ASSERT_FALSE(empty(graph->getPanelRegion(kPanelTab)));
  graph->layoutBandPanel(-1);
  for (int32_t i = 0; i < kPanelRegionCount; ++i) EXPECT_TRUE(empty(graph->getPanelRegion(i))) << i;
  graph->layoutBandPanel(3);
  setUnits(bandParam(3, kBandGroups), 0x40);  // group 1 only; the graph shows group 0
  graph->layoutBandPanel(3);
  for (int32_t i = 0; i < kPanelRegionCount; ++i) EXPECT_TRUE(empty(graph->getPanelRegion(i))) << i;
  graph->setGroupB(1);
  graph->layoutBandPanel(3);
  EXPECT_FALSE(empty(graph->getPanelRegion(kPanelTab)));
}

TEST_F(PanelTest, TheParameterUnderAPointAnswersOnlyForTheSelectedPanelBand) {
  look(tooltips(1), kSubtypeBox);
  setBand(2, {.type = kTypeHighPass, .hz = 300, .subtype = 1});  // high-pass: frequency, slope, Q
  graph->showPanel(2);
  redraw();
  graph->layoutBandPanel(2);
  const int32_t p = bandParam(2, 0);
  const struct {
    int32_t region, parameter;
  } table[] = {
      {kPanelTab, p + kBandState},    {kPanelGroups, p + kBandGroups},       {kPanelType, p + kBandType},
      {kPanelDelete, p + kBandState}, {kPanelFrequency, p + kBandFrequency}, {kPanelGain, p + kBandSlope},
      {kPanelQ, p + kBandQ},          {kPanelSubtype, p + kBandSubtype}};
  for (const auto& t : table) {
    ASSERT_FALSE(empty(graph->getPanelRegion(t.region))) << t.region;
    const CPoint c = centreOf(t.region);
    EXPECT_EQ(graph->getPanelParameterAt(c.h, c.v), t.parameter) << t.region;
  }
  EXPECT_TRUE(empty(graph->getPanelRegion(kPanelExtra)));
  const CRect& tab = graph->getPanelRegion(kPanelTab);
  EXPECT_EQ(graph->getPanelParameterAt(rect.left + tab.left - 1, rect.top + tab.top), -1);
  EXPECT_EQ(graph->getPanelParameterAt(rect.left + tab.left, rect.top + tab.top), p + kBandState);

  // Not selected: no answer; no panel band: none either.
  const CPoint c = centreOf(kPanelGain);
  graph->hidePanelSelection(2);
  EXPECT_EQ(graph->getPanelParameterAt(c.h, c.v), -1);
  graph->showPanel(2);
  EXPECT_EQ(graph->getPanelParameterAt(c.h, c.v), p + kBandSlope);
  graph->showPanel(2);
  look(tooltips(0));
  graph->layoutBandPanel(2);
  EXPECT_EQ(graph->getPanelParameterAt(c.h, c.v), -1);
}

TEST_F(PanelTest, TheMenusFillAndPlaceAsTheBandNeeds) {
  const struct { int32_t type, entries; } types[] = {{1, 14}, {2, 10}, {3, 8}, {4, 8}, {5, 10}, {6, 0}};
  for (const auto& t : types) {
    setBand(0, {.type = t.type});
    graph->fillSubtypeMenu(0);
    EXPECT_EQ(graph->getSubtypeMenu()->getNbEntries(), t.entries) << t.type;
  }
  setBand(0, {.type = kTypePeak});
  graph->fillSubtypeMenu(0);
  EXPECT_STREQ(graph->getSubtypeMenu()->getEntry(13)->getTitle(), PeakSubtypeNames[13]);
  // No band, no entries.
  graph->fillSubtypeMenu(-1);
  EXPECT_EQ(graph->getSubtypeMenu()->getNbEntries(), 0);

  // The group menu over a rectangle, tagged with the band's Groups, ticked from its value.
  fx.setParameter(bandParam(5, kBandGroups), fx.PlugBase::valueToNormalised(bandParam(5, kBandGroups), 128));
  graph->openGroupMenu(5, CRect(40, 50, 110, 68));
  nGroupMenu* menu = graph->getGroupMenu();
  EXPECT_EQ(menu->getViewSize(), CRect(40, 50, 110, 68));
  EXPECT_EQ(menu->getMouseableArea(), CRect(40, 50, 110, 68));
  EXPECT_EQ(menu->getTag(), 47 + 10 * 5);
  // Stereo: group 0 alone (bit 7) ticks its own entry.
  EXPECT_TRUE(menu->isCheckEntry(2));
  EXPECT_FALSE(menu->isCheckEntry(3));
  EXPECT_FALSE(menu->isCheckEntry(0));
}

// Clicks on each region, with the graph's listener recording what reaches the editor.
TEST_F(PanelTest, ClicksOnTheTabAndDeleteWriteStateAndTheMenusAndValueBoxTakeThePress) {
  look(tooltips(1), kSubtypeBox);
  setBand(4, {.gain = 0.25, .hz = 2000, .subtype = 2});
  graph->showPanel(4);
  redraw();
  graph->layoutBandPanel(4);
  auto& listener = kit->listener();
  const int32_t p = bandParam(4, 0);
  const auto normalisedState = [&](float units) { return fx.valueToNormalised(p + kBandState, units); };

  // The tab: State 2 becomes 1 in one gesture of its own, and the graph takes its own tag back.
  listener.clear();
  CPoint where = centreOf(kPanelTab);
  EXPECT_EQ(graph->panelMouseDown(kPanelTab, where, kLButton),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  ASSERT_EQ(listener.changes().size(), 1u);
  EXPECT_EQ(listener.changes()[0].tag, p + kBandState);
  EXPECT_FLOAT_EQ(listener.changes()[0].value, normalisedState(1));
  EXPECT_EQ(graph->getTag(), kGUIEQGraph);
  EXPECT_TRUE(kit->editor()->gestures.balanced()) << kit->editor()->gestures.describeUnbalanced();
  ASSERT_EQ(kit->editor()->calls.size(), 2u);
  EXPECT_EQ(kit->editor()->calls[0], (testsupport::RecordingEditor::Call{true, p + kBandState}));
  // A bypassed band goes back on.
  setUnits(p + kBandState, 1);
  listener.clear();
  graph->panelMouseDown(kPanelTab, where, kLButton);
  ASSERT_EQ(listener.changes().size(), 1u);
  EXPECT_FLOAT_EQ(listener.changes()[0].value, normalisedState(2));
  setUnits(p + kBandState, 2);

  // The type menu: placed over the region in the graph's parent, tagged with the band's Type, the owner.
  CRect placed = graph->getPanelRegion(kPanelType);
  placed.offset(rect.left, rect.top);
  where = centreOf(kPanelType);
  EXPECT_EQ(graph->panelMouseDown(kPanelType, where, kLButton),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(graph->getMouseOwner(), graph->getTypeMenu());
  EXPECT_EQ(graph->getTypeMenu()->getViewSize(), placed);
  EXPECT_EQ(graph->getTypeMenu()->getMouseableArea(), placed);
  EXPECT_EQ(graph->getTypeMenu()->getTag(), p + kBandType);
  EXPECT_TRUE(graph->getTypeMenu()->isOpen());
  EXPECT_TRUE(kit->cancelMenu());

  // The subtype menu: filled for the band's type, reporting straight to the listener.
  listener.clear();
  where = centreOf(kPanelSubtype);
  graph->panelMouseDown(kPanelSubtype, where, kLButton);
  EXPECT_EQ(graph->getMouseOwner(), graph->getSubtypeMenu());
  EXPECT_EQ(graph->getSubtypeMenu()->getTag(), p + kBandSubtype);
  EXPECT_EQ(graph->getSubtypeMenu()->getNbEntries(), 14);
  EXPECT_TRUE(kit->choose({5}));
  ASSERT_EQ(listener.changes().size(), 1u);
  EXPECT_EQ(listener.changes()[0].tag, p + kBandSubtype);
  EXPECT_FLOAT_EQ(listener.changes()[0].value, 5.0f);

  // The group menu: tagged 47 + 10 x band, over the groups region.
  listener.clear();
  where = centreOf(kPanelGroups);
  graph->panelMouseDown(kPanelGroups, where, kLButton);
  EXPECT_EQ(graph->getMouseOwner(), graph->getGroupMenu());
  EXPECT_EQ(graph->getGroupMenu()->getTag(), 47 + 40);
  EXPECT_TRUE(graph->getGroupMenu()->isOpen());
  EXPECT_TRUE(kit->choose({0}));
  ASSERT_EQ(listener.changes().size(), 1u);
  EXPECT_EQ(listener.changes()[0].tag, p + kBandGroups);

  // A value region: the value box takes the parameter, its value and its default, and the press; a drag
  // makes it the owner.
  harness.viewHooks()->defaults[p + kBandGain] = 0.75f;
  listener.clear();
  where = centreOf(kPanelGain);
  EXPECT_EQ(graph->panelMouseDown(kPanelGain, where, kLButton), kMouseEventHandled);
  CEQText* box = graph->getValueBox();
  EXPECT_EQ(graph->getMouseOwner(), box);
  EXPECT_EQ(box->getTag(), p + kBandGain);
  EXPECT_FLOAT_EQ(box->getDefaultValue(), 0.75f);
  placed = graph->getPanelRegion(kPanelGain);
  placed.offset(rect.left, rect.top);
  EXPECT_EQ(box->getViewSize(), placed);
  CPoint up(where.h, where.v - 40);
  box->onMouseMoved(up, kLButton);
  box->onMouseUp(up, kLButton);
  ASSERT_FALSE(listener.changes().empty());
  EXPECT_EQ(listener.changes().back().tag, p + kBandGain);
  EXPECT_NEAR(listener.changes().back().value, fx.getParameter(p + kBandGain) + 0.1f, 1e-4);
  EXPECT_TRUE(listener.gestures.balanced()) << listener.gestures.describeUnbalanced();
  // The reset modifier puts the default in.
  listener.clear();
  where = centreOf(kPanelGain);
  EXPECT_EQ(graph->panelMouseDown(kPanelGain, where, kLButton | kControl),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  ASSERT_EQ(listener.changes().size(), 1u);
  EXPECT_FLOAT_EQ(listener.changes()[0].value, 0.75f);

  // Delete: State 0, the band deselected (700 + band, 0), no panel band.
  listener.clear();
  where = centreOf(kPanelDelete);
  EXPECT_EQ(graph->panelMouseDown(kPanelDelete, where, kLButton),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  const auto changes = listener.changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].tag, p + kBandState);
  EXPECT_FLOAT_EQ(changes[0].value, 0.0f);
  EXPECT_EQ(changes[1].tag, 700 + 4);
  EXPECT_FLOAT_EQ(changes[1].value, 0.0f);
  EXPECT_EQ(graph->getPanelBand(), -1);
  EXPECT_FALSE(graph->isBandSelected(4));
  EXPECT_EQ(graph->getTag(), kGUIEQGraph);
  EXPECT_TRUE(kit->editor()->gestures.balanced()) << kit->editor()->gestures.describeUnbalanced();
  // With no panel band a click is not handled.
  EXPECT_EQ(graph->panelMouseDown(kPanelTab, where, kLButton), kMouseEventNotHandled);
}

// ---- Pixels

TEST_F(PanelTest, EachLookDrawsItsBoxesTabAndTextsAndABypassedBandIsTinted) {
  setBand(1, {.gain = 0.3, .hz = 1000, .subtype = 2});
  harness.viewHooks()->colours[1] = 0x0000FF;  // red
  for (int32_t mode : {1, 2}) {
    for (int32_t state : {2, 1}) {
      SCOPED_TRACE(std::to_string(mode) + (state == 2 ? " active" : " bypassed"));
      look(tooltips(uint32_t(mode)), kSubtypeBox);
      setUnits(bandParam(1, kBandState), state);
      graph->showPanel(1);
      redraw();
      const CRect tab = graph->getPanelRegion(kPanelTab);
      ASSERT_FALSE(empty(tab));
      // The tab is filled in the band colour, halved for a bypassed band.
      const uint32_t fill =
          at((tab.left + tab.right) / 2 + (mode == 1 ? 2 : 0), (tab.top + tab.bottom) / 2 - 2);
      const int32_t red = int32_t(fill >> 16), green = int32_t(fill >> 8 & 255), blue = int32_t(fill & 255);
      EXPECT_NEAR(red, state == 2 ? 255 : 127, 2) << std::hex << fill;
      EXPECT_LE(green + blue, 4) << std::hex << fill;
      // The type box's inside is the colour's dark tint; its "Peak" is white.
      const CRect type = graph->getPanelRegion(kPanelType);
      int32_t whites = 0;
      for (int32_t y = type.top; y < type.bottom; ++y)
        for (int32_t x = type.left + 1; x < type.right - 1; ++x) whites += white(at(x, y));
      EXPECT_GT(whites, 10);
      // The delete box holds an "X".
      const CRect del = graph->getPanelRegion(kPanelDelete);
      int32_t bright = 0;
      for (int32_t y = del.top; y < del.bottom; ++y)
        for (int32_t x = del.left + 1; x < del.right; ++x) bright += (at(x, y) & 0xFF) > 200;
      EXPECT_GT(bright, 4);
      // The frequency's value label: number in white, unit in the accent colour.
      const CRect freq = graph->getPanelRegion(kPanelFrequency);
      int32_t accent = 0;
      whites = 0;
      for (int32_t y = freq.top; y < freq.bottom; ++y)
        for (int32_t x = freq.left; x < freq.right; ++x) {
          whites += white(at(x, y));
          accent += nearly(at(x, y), 0x5785A6);
        }
      EXPECT_GT(whites, 10);
      EXPECT_GT(accent, 5);
    }
  }
  // Against the picture without the panel, the panel leaves the far corners alone.
  graph->showPanel(1, 0.0f);
  redraw();
  const uint32_t corner = at(590, 190);
  graph->showPanel(1, 1.0f);
  redraw();
  EXPECT_EQ(at(590, 190), corner);
}

TEST_F(PanelTest, ThePanelFadesWithItsOpacity) {
  look(tooltips(1));
  setBand(1, {.gain = 0.3, .hz = 1000});
  harness.viewHooks()->colours[1] = 0x0000FF;
  graph->showPanel(1, 1.0f);
  redraw();
  const CRect tab = graph->getPanelRegion(kPanelTab);
  const int32_t x = (tab.left + tab.right) / 2 + 2, y = (tab.top + tab.bottom) / 2 - 2;
  const uint32_t under = [&] {
    graph->showPanel(1, 0.0f);
    redraw();
    return at(x, y);
  }();
  int32_t previous = 256;
  for (float opacity : {1.0f, 0.74f, 0.48f, 0.22f}) {
    graph->showPanel(1, opacity);
    redraw();
    // The box's dark inside (0.075 of the colour), then the tab's fill, each at the opacity.
    const double boxed = double(under >> 16) + (int32_t(255 * 0.075) - double(under >> 16)) * opacity;
    const int32_t red = int32_t(at(x, y) >> 16);
    EXPECT_NEAR(red, boxed + (255 - boxed) * opacity, 3) << opacity;
    EXPECT_LT(red, previous);
    previous = red;
  }
}

TEST_F(PanelTest, CrosshairsWithTooltipsNoneDrawAtTheHandleWithTheirGapAndNoBoxes) {
  setBand(0, {.gain = 0.0, .hz = 1000});
  harness.viewHooks()->colours[0] = 0x00FF00;   // green
  constexpr uint32_t kHandlesHidden = 1u << 4;  // so the gap shows what lies under it
  look(tooltips(0) | kCrosshairsOn | kHandlesHidden);
  graph->showPanel(0);
  redraw();
  const CPoint a = graph->getPanelAnchor();
  for (int32_t i = 0; i < kPanelRegionCount; ++i) EXPECT_TRUE(empty(graph->getPanelRegion(i)));
  // Along the lines, away from the handle and the gap, the pixels are green.
  const auto green = [&](int32_t x, int32_t y) {
    const uint32_t c = at(x, y);
    return int32_t(c >> 8 & 255) > 200 && int32_t(c >> 16) < 60;
  };
  EXPECT_TRUE(green(5, a.v));
  EXPECT_TRUE(green(a.h - 20, a.v));
  EXPECT_TRUE(green(a.h + 20, a.v));
  EXPECT_TRUE(green(595, a.v));
  EXPECT_TRUE(green(a.h, 3));
  EXPECT_TRUE(green(a.h, 196));
  EXPECT_TRUE(green(a.h, a.v + 20));
  EXPECT_TRUE(green(a.h - 10, a.v));  // the gap: from ax - 9 to ax + 9
  EXPECT_TRUE(green(a.h + 9, a.v));
  for (int32_t d : {-9, -5, 0, 5, 8}) {
    EXPECT_FALSE(green(a.h + d, a.v)) << d;
    EXPECT_FALSE(green(a.h, a.v + d)) << d;
  }
  // No boxes, and nothing to click or ask for.
  EXPECT_EQ(graph->getPanelParameterAt(rect.left + a.h, rect.top + a.v + 35), -1);
  // Without "Crosshairs" the lines are gone.
  look(tooltips(0) | kHandlesHidden);
  redraw();
  EXPECT_FALSE(green(5, a.v));
  EXPECT_FALSE(green(a.h, 3));
  // A bypassed band's cross-hairs are tinted light: (c + 384) / 4 per channel.
  look(tooltips(0) | kCrosshairsOn | kHandlesHidden);
  setUnits(bandParam(0, kBandState), 1);
  redraw();
  EXPECT_EQ(at(5, a.v), uint32_t((384 / 4) << 16 | ((255 + 384) / 4) << 8 | (384 / 4)));
}

TEST_F(PanelTest, ANotchShowsADashForItsSubtypeAndHasNoGainBox) {
  look(tooltips(1), kSubtypeBox);
  setBand(6, {.type = kTypeNotch, .hz = 500, .q = 3});
  graph->showPanel(6);
  redraw();
  EXPECT_TRUE(empty(graph->getPanelRegion(kPanelGain)));
  EXPECT_FALSE(empty(graph->getPanelRegion(kPanelQ)));
  // The subtype box's text is exactly "-": the same pixels as a "-" drawn by the font at its place.
  const CRect sub = graph->getPanelRegion(kPanelSubtype);
  // Over the box's dark inside, the white text's columns: a dash is a few pixels wide.
  int32_t bright = 0, columns = 0;
  for (int32_t x = sub.left + 1; x < sub.right - 1; ++x) {
    bool any = false;
    for (int32_t y = sub.top; y < sub.bottom - 3; ++y)
      if (white(at(x, y))) ++bright, any = true;
    columns += any;
  }
  EXPECT_GT(bright, 0);
  EXPECT_LE(columns, 4) << "a dash, not a name";
  graph->fillSubtypeMenu(6);
  EXPECT_EQ(graph->getSubtypeMenu()->getNbEntries(), 0);
}

// Plots too small for the panel: the regions leave the plot and the drawing is clipped to the layer.
TEST(PanelClipped, SmallPlotsDrawEveryLookWithoutLeavingTheLayer) {
  for (const auto& [w, h] : {std::pair{60, 40}, std::pair{130, 90}, std::pair{300, 30}}) {
    EditorHarness harness{EditorHarness::viewHooksOptions()};
    auto& fx = harness.addEffect();
    KitHarness& kit = harness.viewFrame(w + 20, h + 20);
    auto* graph = kit.add(new PanelGraph(CRect(10, 10, 10 + w, 10 + h), kGUIEQGraph, &kit.listener(), &fx,
                                         getBitmap(101), getBitmap(102)));
    const int32_t p = bandParam(0, 0);
    fx.setParameter(p + kBandState, 1.0f);
    fx.setParameter(p + kBandGroups, 1.0f);
    fx.updateDsp(true);
    for (uint32_t mode : {1u, 2u})
      for (uint32_t edit : {0u, kSubtypeBox}) {
        graph->setDisplayFlags(tooltips(mode) | kCrosshairsOn | readout(3));
        graph->setEditFlags(edit);
        graph->setAnalyserOn(true);
        graph->showPanel(0);
        graph->setLastMouse(CPoint(10 + w / 2, 10 + h / 2));
        graph->invalid();
        kit.pump();
        bool outside = false;
        for (int32_t i = 0; i < kPanelRegionCount; ++i) {
          const CRect& r = graph->getPanelRegion(i);
          outside |= !empty(r) && (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h);
        }
        EXPECT_TRUE(outside) << w << "x" << h << " mode " << mode;
      }
  }
}

// ---- Readouts

TEST_F(PanelTest, TheGraphReadoutReadsTheBellsCentreGainAndTheCursorTheColumnsFrequency) {
  look(readout(2));
  setBand(0, {.gain = 2 / 3.0, .hz = 1000, .subtype = 1});  // +12 dB at kScale 18
  Plug::BandShape shape;
  fx.getBandShape(0, true, shape);
  // Put column 300 on the filter's own frequency: zoom low there, one octave per 300 columns.
  graph->setZoom({shape.frequency / 2.0, shape.frequency * 2.0});
  const int32_t column = 300;
  graph->setLastMouse(CPoint(rect.left + column, rect.top + 50));
  redraw();
  EXPECT_STREQ(graph->getReadoutLine(1), "Graph: 12.00 dB");
  const ZoomRange zoom = graph->getZoom();
  const double f = zoom.low * std::exp(std::log(zoom.high / zoom.low) * column / 600.0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Cursor: %.1fHz", f);
  EXPECT_STREQ(graph->getReadoutLine(0), expected);
  EXPECT_STREQ(graph->getReadoutLine(2), "");  // no analyser readout while the analyser is off
  // The cursor line's text is drawn in white at (32, 4).
  int32_t whites = 0;
  for (int32_t y = 4; y < 16; ++y)
    for (int32_t x = 32; x < 120; ++x) whites += white(at(x, y));
  EXPECT_GT(whites, 30);
  for (int32_t y = 4; y < 16; ++y)
    for (int32_t x = 0; x < 31; ++x) EXPECT_FALSE(white(at(x, y))) << x << "," << y;

  // Left and right of the plot's columns there is no readout.
  for (int32_t x : {rect.left - 1, rect.left - 30, rect.right, rect.right + 5}) {
    graph->setLastMouse(CPoint(x, rect.top + 50));
    redraw();
    EXPECT_STREQ(graph->getReadoutLine(0), "") << x;
    EXPECT_STREQ(graph->getReadoutLine(1), "") << x;
  }
  graph->setLastMouse(CPoint(rect.left, rect.top + 50));
  redraw();
  EXPECT_STRNE(graph->getReadoutLine(0), "");
  graph->setLastMouse(CPoint(rect.right - 1, rect.top + 50));
  redraw();
  EXPECT_STRNE(graph->getReadoutLine(0), "");
}

TEST_F(PanelTest, TheReadoutModeFollowsTheAnalyserAndThePreference) {
  const struct {
    bool analyser;
    uint32_t choice;
    int32_t mode;
  } table[] = {{false, 0, 0}, {false, 1, 0}, {false, 2, 2}, {false, 3, 2},
               {true, 0, 0},  {true, 1, 1},  {true, 2, 2},  {true, 3, 3}};
  for (const auto& t : table) {
    look(readout(t.choice));
    graph->setAnalyserOn(t.analyser);
    EXPECT_EQ(graph->readoutMode(), t.mode) << t.analyser << " " << t.choice;
  }
  // With the analyser bit: the cursor's level on the analyser scale, and the two sources' levels.
  graph->setAnalyserScale(-12.0, 96.0);
  graph->levels(0).assign(600, 0.5);
  graph->levels(1).assign(600, 0.25);
  graph->setLastMouse(CPoint(rect.left + 100, rect.top + 50));
  CDIB& layer = *graph->getCompositeLayer();
  graph->drawReadout(&layer, 1);
  const ZoomRange zoom = graph->getZoom();
  const double f = zoom.low * std::exp(std::log(zoom.high / zoom.low) * 100 / 600.0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Cursor: %.1fHz, %0.fdB", f, -12.0 - 50 * 96.0 / 200);
  EXPECT_STREQ(graph->getReadoutLine(0), expected);
  EXPECT_STREQ(graph->getReadoutLine(1), "");
  EXPECT_STREQ(graph->getReadoutLine(2), "Analyser: -60dB, -84dB");
}

}  // namespace
