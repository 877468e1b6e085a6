// Editing bands on the response graph of the whole editor through the editor harness: the graph's writes
// go through the editor's dispatch (linked edits, gestures, undo) to the effect and the recording host.
// Every case ends with the host's gesture balance check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/views/EQGraph.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

class GraphMouseEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.addEffect();
    ASSERT_TRUE(harness.open());
    harness.pump(100);
    graph = ed().eqGraph;
    ASSERT_NE(graph, nullptr);
    for (int32_t b = 0; b < kMaxBands; ++b) setUnits(bandParam(b, kBandState), 0);
    scale = units(kScale);
    redraw();
    harness.host().calls.clear();
    fx().clearUndoHistory();
  }
  void TearDown() override { EXPECT_TRUE(harness.gesturesBalanced()); }

  PlugEd& ed() { return *harness.plugEd(); }
  Plug& fx() { return harness.effect(); }
  void setUnits(int32_t index, float units) {
    fx().setParameter(index, fx().PlugBase::valueToNormalised(index, units));
  }
  float units(int32_t index) { return fx().getParameterValue(index); }
  float dB(int32_t band) { return units(bandParam(band, kBandGain)) * scale; }
  // A shown peak (or `type`) at `hz` and `gain` dB.
  void setBand(int32_t band, float hz, float gain, int32_t type = 1) {
    setUnits(bandParam(band, kBandType), float(type));
    setUnits(bandParam(band, kBandGroups), 255);
    fx().setParameter(bandParam(band, kBandGain), fx().valueToNormalised(bandParam(band, kBandGain), gain));
    fx().setParameter(bandParam(band, kBandFrequency),
                      fx().valueToNormalised(bandParam(band, kBandFrequency), hz));
    setUnits(bandParam(band, kBandState), 2);
  }
  void redraw() {
    graph->invalid();
    harness.pump(20);
  }
  CRect plot() { return graph->getFrameRect(); }
  CPoint handle(int32_t band) {
    double x = 0, y = 0;
    graph->getHandlePosition(band, x, y);
    return CPoint(plot().left + CCoord(std::lround(x)), plot().top + CCoord(std::lround(y)));
  }
  // The frame point of a frequency and level on the plot.
  CPoint plotPoint(double hz, double level) {
    return CPoint(
        plot().left + CCoord(std::lround(columnOfFrequency(hz, graph->getZoom(), graph->getPlotWidth()))),
        plot().top + CCoord(std::lround(rowOfLevel(level, graph->getRange(), graph->getPlotHeight()))));
  }
  std::vector<int32_t> undoSteps() {
    std::vector<int32_t> steps;
    for (const UndoEntry& e : fx().getUndoStack()) steps.push_back(e.index);
    std::sort(steps.begin(), steps.end());
    return steps;
  }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  EQGraph* graph = nullptr;
  float scale = 1;
};

TEST_F(GraphMouseEditor, DraggingAHandleMovesFrequencyAndGainWithOneGesturePerParameterAndOneUndoStepEach) {
  setBand(0, 1000, 0);
  redraw();
  const CPoint from = handle(0);
  const CPoint to(from.h + 80, from.v - 25);
  harness.kit().drag(from, to, kLButton, 5);
  const int32_t f = bandParam(0, kBandFrequency), g = bandParam(0, kBandGain);
  const double hz = frequencyOfColumn(to.h - plot().left, graph->getZoom(), graph->getPlotWidth());
  const double level = (1.0 - 2.0 * (to.v - plot().top) / graph->getPlotHeight()) * graph->getRange();
  EXPECT_NEAR(units(f), hz, hz * 1e-3);
  EXPECT_NEAR(dB(0), level, 0.01);
  // One begin and one end per parameter at the host, and one undo step each.
  int begins = 0, ends = 0;
  for (const auto& [opcode, index] : harness.host().edits()) {
    EXPECT_TRUE(index == f || index == g) << index;
    begins += opcode == kHostBeginEdit;
    ends += opcode == kHostEndEdit;
  }
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(undoSteps(), (std::vector<int32_t>{g, f}));
  fx().undo();
  fx().undo();
  EXPECT_NEAR(units(f), 1000, 1);
  EXPECT_NEAR(dB(0), 0, 1e-4);
}

TEST_F(GraphMouseEditor, TheSelectedGainsFollowTheDraggedBandInsideItsMovement) {
  setBand(2, 200, 3);
  setBand(5, 1000, 9);
  setBand(9, 5000, -6);
  redraw();
  const double range = graph->getRange();
  const CPoint from = handle(2);
  // Grab band 2 with the others selected (a Shift-click keeps the selection).
  ed().selectionMask = ed().stickySelection = (1u << 2) | (1u << 5) | (1u << 9);
  graph->setSelectionMask((1u << 2) | (1u << 5) | (1u << 9));
  graph->setHoverBand(2);
  // Up to +7.5 dB: with the scale 1/3 band 2 moves a third of the way.
  const CCoord row = plot().top + CCoord(std::lround(rowOfLevel(7.5, range, graph->getPlotHeight())));
  const double level = (1.0 - 2.0 * (row - plot().top) / graph->getPlotHeight()) * range;
  harness.kit().drag(from, CPoint(from.h, row), kLButton, 4);
  const double dragged = 3.0 + (level - 3.0) / 3.0;
  EXPECT_NEAR(dB(2), dragged, 0.05);
  // The others follow by the dragged band's ratio.
  EXPECT_NEAR(dB(5), 9.0 * dragged / 3.0, 0.1);
  EXPECT_NEAR(dB(9), -6.0 * dragged / 3.0, 0.1);
  EXPECT_EQ(graph->getSelectionMask(), (1u << 2) | (1u << 5) | (1u << 9));
}

TEST_F(GraphMouseEditor, WithSwapAltRightTheRightButtonIsTheAlternateDragAndAltArmsAutoListen) {
  setBand(0, 1000, 0);
  graph->setDisplayFlags(graph->getDisplayFlags() | graphflags::kSwapAltRight);
  redraw();
  const CPoint at = handle(0);
  const int32_t f = bandParam(0, kBandFrequency), q = bandParam(0, kBandQ);

  harness.kit().down(at.h, at.v, kLButton | kAlt);
  EXPECT_TRUE(fx().isAutoListenActive());
  harness.kit().move(at.h + 30, at.v, kLButton | kAlt);
  EXPECT_TRUE(fx().isAutoListenActive());
  harness.kit().up(at.h + 30, at.v, kLButton | kAlt);
  EXPECT_FALSE(fx().isAutoListenActive());
  EXPECT_GT(units(f), 1000.0f);

  redraw();
  const CPoint again = handle(0);
  harness.host().calls.clear();
  const float before = fx().getParameter(q);
  harness.kit().down(again.h, again.v, kRButton);
  EXPECT_FALSE(fx().isAutoListenActive());
  harness.kit().move(again.h, again.v - 30, kRButton);
  harness.kit().up(again.h, again.v - 30, kRButton);
  EXPECT_NE(fx().getParameter(q), before);
  for (const auto& [opcode, index] : harness.host().edits()) EXPECT_EQ(index, q);
}

TEST_F(GraphMouseEditor, AControlClickAddsABandWhoseStateComesLast) {
  // Band 0 was used before: a notch far away, switched off.
  setBand(0, 40, -9, 6);
  setUnits(bandParam(0, kBandState), 0);
  redraw();
  const CPoint at = plotPoint(2000, 0);
  harness.kit().click(at.h, at.v, kLButton | kControl);
  EXPECT_EQ(units(bandParam(0, kBandState)), 2.0f);
  EXPECT_EQ(units(bandParam(0, kBandType)), 1.0f);
  EXPECT_NEAR(units(bandParam(0, kBandFrequency)), 2000, 2000 * 0.01);
  EXPECT_NEAR(dB(0), 0, 0.05);
  // Every automated write of band 0 comes before its State.
  std::vector<int32_t> automated;
  for (const auto& [opcode, index] : harness.host().edits())
    if (opcode == kHostAutomate && fx().getBandOfParameter(index) == 0) automated.push_back(index);
  ASSERT_FALSE(automated.empty());
  EXPECT_EQ(automated.back(), bandParam(0, kBandState));
  EXPECT_EQ(std::count(automated.begin(), automated.end(), bandParam(0, kBandState)), 1);
  EXPECT_TRUE(graph->isBandSelected(0));
  EXPECT_TRUE(ed().selectionMask & 1u);

  // Dragged up and right, it shows there: its handle, and the response raised under it.
  redraw();
  const CPoint from = handle(0);
  harness.kit().drag(from, CPoint(from.h + 60, from.v - 60), kLButton, 4);
  redraw();
  const CPoint moved = handle(0);
  EXPECT_NEAR(moved.h, from.h + 60, 1);
  EXPECT_NEAR(moved.v, from.v - 60, 1);
  EXPECT_GT(dB(0), 3.0f);
  const uint32_t disc = harness.kit().pixel(moved.h, moved.v),
                 before = harness.kit().pixel(from.h, from.v - 60);
  EXPECT_NE(disc, before);
  harness.kit().writePng("editor/graph_band_added_and_dragged.png");
}

TEST_F(GraphMouseEditor, ControlClickBypassesTheSelectedGroupAndAgainSwitchesItBackOn) {
  for (int32_t b : {1, 2, 3, 4}) setBand(b, 100.0f * float(b * b * b), 1);
  redraw();
  // Hovering each into the selection, as the pointer would, then a Control-click on one of them.
  ed().selectionMask = ed().stickySelection = 0x1Eu;
  graph->setSelectionMask(0x1Eu);
  const CPoint two = handle(2);
  harness.kit().click(two.h, two.v, kLButton | kControl);
  for (int32_t b : {1, 2, 3, 4}) EXPECT_EQ(units(bandParam(b, kBandState)), 1.0f) << b;
  harness.kit().click(two.h, two.v, kLButton | kControl);
  for (int32_t b : {1, 2, 3, 4}) EXPECT_EQ(units(bandParam(b, kBandState)), 2.0f) << b;
}

}  // namespace
