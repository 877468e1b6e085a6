// The response graph's band panel in the whole editor: the pointer over a handle brings the panel up, and
// scripted clicks on its regions reach the effect through the editor's dispatch (the host's record of
// automation and gestures), its menus answered by script and its value box typed into; the host's
// control-under-mouse query names the band parameter under the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Menus.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphPanelLayout.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

constexpr int32_t kTypePeak = 1, kTypeHighPass = 2;
constexpr int32_t kBand = 7;

class PanelInEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = &harness.addEffect();
    ASSERT_TRUE(harness.open());
    ed = harness.plugEd();
    ASSERT_NE(ed, nullptr);
    graph = ed->eqGraph;
    ASSERT_NE(graph, nullptr);
    // One band alone in the plot, so the pointer finds it and nothing else.
    for (int32_t b = 0; b < kMaxBands; ++b) setUnits(bandParam(b, kBandState), 0);
  }
  void setUnits(int32_t index, double units) {
    fx->setParameter(index, fx->PlugBase::valueToNormalised(index, float(units)));
  }
  double units(int32_t index) { return fx->getParameterValue(index); }
  void band(int32_t type, double hz, double gain, int32_t subtype = 2) {
    setUnits(bandParam(kBand, kBandGroups), 255);
    setUnits(bandParam(kBand, kBandType), type);
    setUnits(bandParam(kBand, kBandSubtype), subtype);
    setUnits(bandParam(kBand, kBandFrequency), hz);
    setUnits(bandParam(kBand, kBandGain), gain);
    setUnits(bandParam(kBand, kBandQ), 1.0);
    setUnits(bandParam(kBand, kBandState), 2);
    fx->updateDsp(true);
    harness.pump(20);
  }
  // Moves the pointer over the band's handle and lets the editor's idle find it.
  void hover() {
    double x = 0, y = 0;
    graph->getHandlePosition(kBand, x, y);
    const CRect r = graph->getFrameRect();
    harness.kit().move(r.left + CCoord(x), r.top + CCoord(y), 0);
    harness.pump(20);
    ASSERT_EQ(graph->getPanelBand(), kBand);
    ASSERT_TRUE(graph->isBandSelected(kBand));
  }
  // A region's centre in the frame.
  CPoint centre(int32_t region) {
    const CRect& box = graph->getPanelRegion(region);
    EXPECT_FALSE(box.isEmpty()) << "region " << region;
    const CRect r = graph->getFrameRect();
    return CPoint(r.left + (box.left + box.right) / 2, r.top + (box.top + box.bottom) / 2);
  }
  void look(const char* name, int32_t choice) {
    ed->setUIPref("Graph", name, choice);
    ed->applyUIPrefs();
  }
  // The parameters the host was told of, in order, from `from` on.
  std::vector<int32_t> automated(std::size_t from = 0) {
    std::vector<int32_t> out;
    const auto edits = harness.host().edits();
    for (std::size_t i = from; i < edits.size(); ++i)
      if (edits[i].first == kHostAutomate) out.push_back(edits[i].second);
    return out;
  }
  std::size_t mark() { return harness.host().edits().size(); }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  testsupport::HarnessEffect* fx = nullptr;
  PlugEd* ed = nullptr;
  EQGraph* graph = nullptr;
};

TEST_F(PanelInEditor, AHighPassBandsGainBoxShowsAndEditsItsSlopeAndTheHostQueryNamesIt) {
  look("Tooltips", 1);
  band(kTypeHighPass, 400, 0, 1);
  hover();
  const int32_t p = bandParam(kBand, 0);
  const struct {
    int32_t region, parameter;
  } table[] = {{kPanelTab, p + kBandState},           {kPanelGroups, p + kBandGroups},
               {kPanelType, p + kBandType},           {kPanelDelete, p + kBandState},
               {kPanelFrequency, p + kBandFrequency}, {kPanelGain, p + kBandSlope}};
  for (const auto& t : table) {
    const CPoint c = centre(t.region);
    int32_t tag = -7;
    ed->getTagAt(c.h, c.v, tag);
    EXPECT_EQ(tag, t.parameter) << "region " << t.region;
  }
  // A drag up on the gain box raises the slope (the value box reports straight to the editor).
  const double slope = units(p + kBandSlope);
  const CPoint c = centre(kPanelGain);
  harness.kit().drag(c, CPoint(c.h, c.v - 60));
  harness.pump(20);
  EXPECT_GT(units(p + kBandSlope), slope);
  EXPECT_EQ(units(p + kBandGain), 0.0);
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(PanelInEditor, ScriptedClicksOnEveryRegionWriteThroughTheEditor) {
  look("Tooltips", 1);
  look("Tooltip for Subtype", 1);
  band(kTypePeak, 1000, 0.25);
  hover();
  const int32_t p = bandParam(kBand, 0);

  // The tab bypasses the band, and brings it back.
  std::size_t from = mark();
  harness.kit().click(centre(kPanelTab).h, centre(kPanelTab).v);
  harness.pump(20);
  EXPECT_EQ(units(p + kBandState), 1.0);
  EXPECT_EQ(automated(from), std::vector<int32_t>{p + kBandState});
  harness.kit().click(centre(kPanelTab).h, centre(kPanelTab).v);
  harness.pump(20);
  EXPECT_EQ(units(p + kBandState), 2.0);

  // The type menu: a subtype submenu item writes Type, then Subtype (High Shelf, its fourth subtype).
  from = mark();
  harness.kit().scriptMenu({3, 3});
  harness.kit().click(centre(kPanelType).h, centre(kPanelType).v);
  harness.pump(20);
  EXPECT_EQ(units(p + kBandType), 4.0);
  EXPECT_EQ(units(p + kBandSubtype), 4.0);
  // (The editor resets the Subtype of a band whose Type changes before it writes the Type.)
  EXPECT_EQ(automated(from), (std::vector<int32_t>{p + kBandSubtype, p + kBandType, p + kBandSubtype}));
  hover();

  // The subtype menu of the band's type.
  from = mark();
  harness.kit().scriptMenu({1});
  harness.kit().click(centre(kPanelSubtype).h, centre(kPanelSubtype).v);
  harness.pump(20);
  EXPECT_EQ(units(p + kBandSubtype), 2.0);
  EXPECT_EQ(automated(from), std::vector<int32_t>{p + kBandSubtype});

  // The group menu: the second group's entry alone (stereo: "L", "R" after "Stereo" and a separator).
  from = mark();
  harness.kit().scriptMenu({3});
  harness.kit().click(centre(kPanelGroups).h, centre(kPanelGroups).v);
  harness.pump(20);
  EXPECT_EQ(automated(from), std::vector<int32_t>{p + kBandGroups});
  EXPECT_NE(units(p + kBandGroups), 255.0);
  setUnits(p + kBandGroups, 255);
  harness.pump(20);

  // The value box: a double-click opens its entry; the typed text goes through the editor's reading.
  const CPoint f = centre(kPanelFrequency);
  harness.kit().click(f.h, f.v, kLButton | kDoubleClick);
  ASSERT_EQ(harness.frame().getFocusView(), static_cast<CView*>(graph->getValueBox()));
  for (int i = 0; i < 12; ++i) harness.kit().key(0, kVKeyBack);  // the entry starts with the shown number
  harness.kit().typeThenReturn("2k");
  harness.pump(20);
  EXPECT_NEAR(units(p + kBandFrequency), 2000.0, 0.5);
  // The reset modifier puts back the frequency the band resets to (the panel follows the handle first).
  hover();
  const float reset = ed->getParameterDefault(p + kBandFrequency);
  const CPoint moved = centre(kPanelFrequency);
  harness.kit().click(moved.h, moved.v, kLButton | kControl);
  harness.pump(20);
  EXPECT_FLOAT_EQ(fx->getParameter(p + kBandFrequency), reset);
  EXPECT_GT(std::fabs(units(p + kBandFrequency) - 2000.0), 1.0);

  // Delete: State 0, the band deselected, the panel gone.
  from = mark();
  hover();
  harness.kit().click(centre(kPanelDelete).h, centre(kPanelDelete).v);
  harness.pump(20);
  EXPECT_EQ(units(p + kBandState), 0.0);
  EXPECT_EQ(graph->getPanelBand(), -1);
  EXPECT_FALSE(graph->isBandSelected(kBand));
  EXPECT_EQ(automated(from), std::vector<int32_t>{p + kBandState});

  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(PanelInEditor, WithTooltipsNoneThereIsNoPanelToClickButTheHandleIsStillGrabbed) {
  look("Tooltips", 0);
  look("Crosshairs", 1);
  band(kTypePeak, 1000, 0.25);
  hover();
  for (int32_t i = 0; i < kPanelRegionCount; ++i) EXPECT_TRUE(graph->getPanelRegion(i).isEmpty()) << i;
  double x = 0, y = 0;
  graph->getHandlePosition(kBand, x, y);
  const CRect r = graph->getFrameRect();
  int32_t tag = -7;
  ed->getTagAt(r.left + int32_t(x), r.top + int32_t(y) + 35, tag);
  EXPECT_EQ(tag, -1);
}

TEST_F(PanelInEditor, TheReadoutFollowsAHoveringPointer) {
  look("Readout", 2);
  band(kTypePeak, 1000, 0.25);
  const CRect r = graph->getFrameRect();
  std::vector<std::string> cursor;
  for (const CCoord x : {r.left + 100, r.left + 300}) {
    harness.kit().move(x, r.bottom - 40, 0);
    harness.pump(40);
    cursor.emplace_back(graph->getReadoutLine(0));
    EXPECT_NE(cursor.back().find("Cursor"), std::string::npos) << cursor.back();
  }
  EXPECT_NE(cursor[0], cursor[1]) << "the cursor line names the column under the pointer";
}

TEST_F(PanelInEditor, ThePanelFadesOnceThePointerLeavesItAndGoes) {
  look("Tooltips", 2);
  band(kTypePeak, 1000, 0.25);
  hover();
  const CRect r = graph->getFrameRect();
  // Far from the handle and from every box: each idle tick takes 0.13 off the opacity.
  harness.kit().move(r.left + 5, r.bottom - 25, 0);
  float previous = graph->getPanelOpacity();
  EXPECT_FLOAT_EQ(previous, 1.0f);
  // The editor's idle runs the hover tracking on its own refresh beat; each run is one step.
  int32_t steps = 0;
  for (int32_t ms = 0; graph->getPanelBand() == kBand && ms < 1000; ms += 10) {
    harness.pump(10);
    if (graph->getPanelBand() != kBand) break;
    const float now = graph->getPanelOpacity();
    EXPECT_LE(now, previous);
    if (now < previous) {
      EXPECT_NEAR(previous - now, 0.13f, 1e-5f);
      ++steps;
    }
    previous = now;
  }
  EXPECT_EQ(steps, 7) << "the eighth step takes it to 0, and the panel goes";
  EXPECT_EQ(graph->getPanelBand(), -1);
}

}  // namespace
