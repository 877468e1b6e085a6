// The phase graph over a real effect: phases read through the readout against analytic values and
// scipy's own Butterworth design, the editable mode's scaled phases, the parallel membership of bands
// routed away from channel 0, handles and their drags, resets and marquees with the gestures they open,
// the zoom bar, and the view's own answers (copies, sizes, bad input).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CDrawContext.h"
#include "support/EditorHarness.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraphScale.h"
#include "ui/views/PhaseGraph.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

// These are parameter values in plain units, passed through setUnits(); subtypes get their + 1 in
// setBand().
constexpr int32_t kTypePeak = 1, kTypeLowPass = 5;
// Subtype indexes of the pass and peak families (the parameter holds index + 1).
constexpr int32_t kPassButterworth = 2, kPassAllpass = 8, kPeakQvn = 0;

// scipy.signal.butter(2, w0, analog=True) through freqs, by column (tests/views/phase_butterworth_table.py).
struct PhaseRow {
  // The column counts across a plot 600 wide, and the phase is in degrees, whereas the graph
  // stores turns.
  int32_t column;
  double degrees;
};
// The columns match a zoom from a tenth to ten times the corner, as zoomAround() sets it. Another
// plot width or zoom would put other frequencies under them.
constexpr PhaseRow kButterworthTable[] = {
#include "views/phase_butterworth_table.inc"
};

// ---- The zoom bar's shared arithmetic

TEST(ZoomBarDrags, GrabsAndDragsFollowTheBarsRules) {
  // An end is grabbed within 16 pixels: with ends at 100 and 300, 115.9 still takes the low end
  // and 116 the bar, while 310 lies past the high end and still takes it. When the ends are closer
  // than that, as with 100 and 110, the low one wins.
  const struct {
    double x, xl, xh;
    int32_t grab;
  } grabs[] = {{100, 100, 300, kZoomBarGrabLow},  {115.9, 100, 300, kZoomBarGrabLow},
               {116, 100, 300, kZoomBarGrabBar},  {284.1, 100, 300, kZoomBarGrabHigh},
               {310, 100, 300, kZoomBarGrabHigh}, {316, 100, 300, kZoomBarGrabNone},
               {50, 100, 300, kZoomBarGrabNone},  {110, 100, 110, kZoomBarGrabLow}};
  for (const auto& g : grabs) EXPECT_EQ(zoomBarGrabOf(g.x, g.xl, g.xh), g.grab) << g.x;

  // The ends stand 16 to 1, which makes the results easy to follow. Dragging an end stops an
  // octave from the other: 1600 / 2 = 800, or 2 x 100 = 200. Dragging the bar keeps the ratio
  // around its geometric centre: 1000 / 4 = 250 and 1000 x 4 = 4000. At the top it stops at 22050
  // / 16, at the bottom at 10 to 160. A NaN leaves the zoom as it was.
  const ZoomRange zoom{100, 1600};
  const double max = 22050;
  const struct {
    const char* what;
    int32_t grab;
    double e;
    ZoomRange result;
  } drags[] = {
      {"low end", kZoomBarGrabLow, 300, {300, 1600}},
      {"low end past half of high", kZoomBarGrabLow, 1500, {800, 1600}},
      {"high end", kZoomBarGrabHigh, 5000, {100, 5000}},
      {"high end under twice low", kZoomBarGrabHigh, 150, {100, 200}},
      {"bar centred at the same ratio", kZoomBarGrabBar, 1000, {250, 4000}},
      {"bar stops at the top", kZoomBarGrabBar, 20000, {max / 16, max}},
      {"bar stops at 10 Hz", kZoomBarGrabBar, 12, {10, 160}},
      {"nothing grabbed", kZoomBarGrabNone, 1000, zoom},
      {"no number", kZoomBarGrabBar, std::nan(""), zoom},
  };
  for (const auto& d : drags) {
    const ZoomRange r = zoomBarDragTo(d.grab, zoom, d.e, max);
    EXPECT_NEAR(r.low, d.result.low, 1e-9) << d.what;
    EXPECT_NEAR(r.high, d.result.high, 1e-9) << d.what;
  }
}

// ---- The view over a real effect

int redOf(uint32_t argb) { return int(argb >> 16 & 255); }
int greenOf(uint32_t argb) { return int(argb >> 8 & 255); }
int blueOf(uint32_t argb) { return int(argb & 255); }

// The ground for the tests of the view: a graph in a harness frame, tied to a real effect. Tests
// set band parameters in plain units, redraw() brings the filters up to date and paints, and the
// results are read as phases, readout text or pixels.
class PhaseGraphTest : public ::testing::Test {
 protected:
  // The plot is 200 rows high and a phase amount spans 200 percent, so one row of a handle's
  // travel is one percent.
  static constexpr int32_t kWidth = 600, kPlot = 200;

  void SetUp() override { mount(kWidth, kPlot + kZoomBarHeight); }
  // The view sits 10 pixels inside a frame 20 larger, so frame and view coordinates differ and a
  // mix-up of the two shows.
  void mount(int32_t width, int32_t height) {
    kit = &harness.viewFrame(width + 20, height + 20);
    rect = CRect(10, 10, 10 + width, 10 + height);
    graph =
        kit->add(new PhaseGraph(rect, kGUIPhaseGraph, &kit->listener(), &fx, getBitmap(101), getBitmap(102)));
    // Colour words are 0x00BBGGRR, so 0x0000FF is pure red.
    for (int32_t b = 0; b < 32; ++b) harness.viewHooks()->colours[std::size_t(b)] = 0x0000FF;  // red
    // The editor stores what a view reports; so does this listener.
    kit->listener().onChanged = [this](CControl* control) {
      const int32_t tag = control->getTag();
      // The listener also hears tags that are no parameters, such as the graph's own and the
      // selection tags, and these must not index the effect's parameters.
      if (tag >= 0 && tag < kNumParams) fx.setParameter(tag, control->getValue());
    };
    // The IRPhase setting has to be non-zero here: at 0 the graph draws a flat line, as a later
    // test checks.
    setUnits(kMode, 1);
    setUnits(kIRPhase, 4);
    // The first grid takes zoom high to the half rate; zooms set after it stay.
    redraw();
  }

  void setUnits(int32_t index, double units) {
    // setParameter() takes the normalised value, so the plain one is converted first. The
    // qualified name picks PlugBase's own conversion, whatever a derived class declares under that
    // name.
    fx.setParameter(index, fx.PlugBase::valueToNormalised(index, float(units)));
  }
  double units(int32_t index) { return fx.getParameterValue(index); }
  // State 2 is a working band, 1 a bypassed one and 0 one without a handle. Tests fill this with
  // designated initialisers, which must follow the order the members are declared in.
  struct Band {
    int32_t state = 2, type = kTypePeak, subtype = kPeakQvn;
    double gain = 0.5, hz = 1000, q = 1, slope = 12, phase = 0;
    int32_t groups = 255;
  };
  // All nine parameters are written each time, so a second call leaves nothing over from the
  // band's earlier setting.
  void setBand(int32_t b, const Band& band) {
    setUnits(bandParam(b, kBandState), band.state);
    setUnits(bandParam(b, kBandGroups), band.groups);
    setUnits(bandParam(b, kBandType), band.type);
    setUnits(bandParam(b, kBandSubtype), band.subtype + 1);
    setUnits(bandParam(b, kBandGain), band.gain);
    setUnits(bandParam(b, kBandFrequency), band.hz);
    setUnits(bandParam(b, kBandQ), band.q);
    setUnits(bandParam(b, kBandSlope), band.slope);
    setUnits(bandParam(b, kBandPhase), band.phase);
  }
  void redraw() {
    // The filters are recalculated before the paint; otherwise the curves could still show the
    // band as it was before the last setUnits().
    fx.updateDsp(true);
    graph->invalid();
    kit->pump();
  }
  // Read back from the effect and not taken from the test's own number, since that number has
  // passed through a normalised float.
  double filterFrequency(int32_t b) {
    Plug::BandShape shape;
    fx.getBandShape(b, true, shape);
    return shape.frequency;
  }
  // The plot zoomed from a tenth to ten times band b's own frequency: column 300 of 600 sits on it.
  void zoomAround(int32_t b) {
    fx.updateDsp(true);
    // The axis is logarithmic, so a range of f / 10 to f x 10 puts f exactly in the middle.
    const double f = filterFrequency(b);
    graph->setZoom({f / 10, f * 10});
  }
  // What the readout says at a column, after a redraw with the mouse there.
  double readDegrees(int32_t column) {
    CPoint where(rect.left + column, rect.top + 5);
    graph->onMouseMoved(where, 0);
    redraw();
    // If the text does not match, the NaN stays and the caller's comparisons fail as well, instead
    // of passing on an old number.
    double degrees = std::nan("");
    EXPECT_EQ(std::sscanf(graph->getGraphReadout(), "Graph: %lf deg", &degrees), 1)
        << graph->getGraphReadout();
    return degrees;
  }
  // The values are in turns, 1.0 for 360 degrees, one per column. They are returned as a copy, so
  // a test can keep one set while it redraws for the next.
  std::vector<double> phases() {
    redraw();
    return graph->getPhaseAtColumn();
  }
  // The colour (0xRRGGBB) of a plot pixel; the layers keep the grid's fill byte as their alpha.
  uint32_t at(double x, double y) {
    return kit->pixel(rect.left + CCoord(x), rect.top + CCoord(y)) & 0xFFFFFFu;
  }
  // Answers frame coordinates on whole pixels, ready for the kit's mouse calls, while
  // getHandlePosition() itself counts from the view's corner.
  CPoint handleAt(int32_t b) {
    double x, y;
    graph->getHandlePosition(b, x, y);
    return CPoint(rect.left + CCoord(std::floor(x)), rect.top + CCoord(std::floor(y)));
  }
  const testsupport::RecordingEditor& editor() { return *kit->editor(); }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  // Must stay below the harness, as its initialiser calls it and members are initialised in the
  // order they are declared.
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness* kit = nullptr;
  CRect rect;
  PhaseGraph* graph = nullptr;
};

TEST_F(PhaseGraphTest, AButterworthLowPassReadsMinusNinetyDegreesAtItsCornerAndScipysPhasesElsewhere) {
  setBand(0, {.type = kTypeLowPass, .subtype = kPassButterworth, .slope = 12});
  graph->setPhaseEditable(false);
  zoomAround(0);
  // The readout has two decimals, so half of the last one is the closest it can be checked.
  EXPECT_NEAR(readDegrees(300), -90.0, 0.005);
  const std::vector<double> turns = phases();
  for (const PhaseRow& row : kButterworthTable)
    EXPECT_NEAR(turns[std::size_t(row.column)] * 360.0, row.degrees, 0.01) << "column " << row.column;
  // Editable at 100 %, a serial band reads the same.
  setUnits(bandParam(0, kBandPhase), 100);
  graph->setPhaseEditable(true);
  const std::vector<double> editable = phases();
  for (const PhaseRow& row : kButterworthTable)
    EXPECT_NEAR(editable[std::size_t(row.column)] * 360.0, row.degrees, 0.01) << "column " << row.column;
}

TEST_F(PhaseGraphTest, APeakReadsZeroAtItsCentreAndAOneSectionAllpassJumpsAcrossTheEdges) {
  setBand(0, {.gain = 0.5, .q = 2});
  graph->setPhaseEditable(false);
  zoomAround(0);
  // A peak filter has no phase shift at its centre, and column 300 is that centre after
  // zoomAround().
  EXPECT_NEAR(readDegrees(300), 0.0, 0.005);
  EXPECT_GT(readDegrees(250), 1.0);  // a boost leads below its centre and lags above it
  EXPECT_LT(readDegrees(350), -1.0);

  setBand(0, {.type = kTypeLowPass, .subtype = kPassAllpass, .slope = 12});
  zoomAround(0);
  // The allpass passes through -180 degrees at its corner, and the shown phase is wrapped there,
  // so it leaves at the bottom edge and comes back at the top.
  const double below = readDegrees(299), above = readDegrees(301);
  EXPECT_LT(below, -170.0);
  EXPECT_GT(above, 170.0);
  // The band's own curve crosses the whole plot between the two columns.
  const std::vector<double> turns = graph->getPhaseAtColumn();
  // The step between the two columns is nearly a whole turn although the true phase moved very
  // little; code that reads these values has to expect that jump.
  EXPECT_GT(turns[301] - turns[299], 0.9);
  for (double t : turns) {
    // The range is half open: +0.5 may occur and -0.5 may not.
    EXPECT_GT(t, -0.5);
    EXPECT_LE(t, 0.5);
  }
}

TEST_F(PhaseGraphTest, TwoSerialBandsReadTheWrappedSumOfTheirSingleReadings) {
  graph->setPhaseEditable(false);
  graph->setZoom({20, 20000});
  setBand(0, {.type = kTypeLowPass, .subtype = kPassButterworth, .hz = 3000, .slope = 24});
  setBand(1, {.gain = -0.6, .hz = 400, .q = 3});
  // State 0 takes band 1 out while its other settings stay, so each band can be read alone and
  // then both together without setting them again.
  setUnits(bandParam(1, kBandState), 0);
  const std::vector<double> first = phases();
  setUnits(bandParam(0, kBandState), 0);
  setUnits(bandParam(1, kBandState), 2);
  const std::vector<double> second = phases();
  setUnits(bandParam(0, kBandState), 2);
  const std::vector<double> both = phases();
  for (std::size_t x = 0; x < both.size(); ++x) {
    double sum = first[x] + second[x];
    // A sum of -0.7 turns has -1 taken from it and becomes 0.3. std::round() sends halves away
    // from zero, so a sum of 0.5 becomes -0.5 and is turned back to match the graph's range.
    sum -= std::round(sum);  // wrapped to [-0.5, 0.5]
    if (sum == -0.5) sum = 0.5;
    ASSERT_NEAR(both[x], sum, 1e-9) << "column " << x;
  }
}

TEST_F(PhaseGraphTest, EditableASerialBandShowsItsPhaseAmountAndNotEditableItsFullPhase) {
  setBand(0, {.gain = 0.5, .q = 0.7, .phase = 50});
  zoomAround(0);
  graph->setPhaseEditable(false);
  const std::vector<double> full = phases();
  graph->setPhaseEditable(true);
  const std::vector<double> half = phases();
  // A phase amount of 50 scales the curve by half in every column, so the comparison can be as
  // tight as 1e-12.
  for (std::size_t x = 0; x < full.size(); ++x) ASSERT_NEAR(half[x], 0.5 * full[x], 1e-12) << x;
  // Half of zero is zero, so a flat curve would pass the loop above; this makes sure there was
  // something to scale.
  EXPECT_GT(std::fabs(full[200]), 5.0 / 360.0);  // off the centre there is a phase to halve
  // Parallel bands keep their full phase in either mode (the design does not scale them).
  setUnits(kParallel, 1);
  // The graph is still editable with the amount at 50 here, yet the result must equal the unscaled
  // curve exactly.
  EXPECT_EQ(phases(), full);
}

TEST_F(PhaseGraphTest, ABandRoutedOnlyAwayFromChannelZeroDrawsAsWhenRoutedEverywhere) {
  graph->setGroup(1);
  setUnits(bandParam(0, kBandPhase), 60);
  for (const bool editable : {true, false})
    for (const int32_t parallel : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "editable " << editable << ", parallel " << parallel);
      graph->setPhaseEditable(editable);
      setUnits(kParallel, parallel);
      const auto curveWith = [&](int32_t groupOneMask) {
        // The mask has one bit per channel: 3 routes the group to channels 0 and 1, 2 to channel 1
        // alone.
        fx.setGroupMask(1, groupOneMask);
        setBand(0, {.gain = 0.6, .hz = 800, .q = 1.5, .phase = 60, .groups = 0x40});
        setBand(1, {.gain = -0.4, .hz = 2500, .q = 2, .phase = -30, .groups = 0x40});
        return phases();
      };
      const std::vector<double> everywhere = curveWith(3);
      // The bypass of channel 0's filter proves that the two masks really routed the band
      // differently. Without these two checks the curves could match because nothing had changed.
      ASSERT_EQ(fx.getBandFilter(0, 0)->getBypass(), 0);
      const std::vector<double> rightOnly = curveWith(2);
      ASSERT_EQ(fx.getBandFilter(0, 0)->getBypass(), 1);
      EXPECT_EQ(rightOnly, everywhere);
      // Guards against two flat curves counting as equal.
      EXPECT_GT(std::fabs(everywhere[300]), 1e-3);
    }
}

TEST_F(PhaseGraphTest, WithoutPhaseOrWithoutAGroupTheGraphIsAFlatWhiteLine) {
  setBand(0, {.gain = 0.7, .q = 0.5});
  zoomAround(0);
  // Three ways to have nothing to draw: phase switched off, no group chosen, and a group number
  // past the last one.
  for (const auto& [irPhase, group] : {std::pair{0, 0}, std::pair{4, -1}, std::pair{4, 8}}) {
    SCOPED_TRACE(testing::Message() << "IRPhase " << irPhase << ", group " << group);
    setUnits(kIRPhase, irPhase);
    graph->setGroup(group);
    for (int32_t column : {0, 150, 300, 599}) EXPECT_EQ(readDegrees(column), 0.0);
    for (double t : graph->getPhaseAtColumn()) ASSERT_EQ(t, 0.0);
    // The flat line is two rows thick around the middle, rows 99 and 100. Column 450 is well away
    // from the handle at 300.
    EXPECT_EQ(at(450, kPlot / 2), 0xFFFFFFu);
    EXPECT_EQ(at(450, kPlot / 2 - 1), 0xFFFFFFu);
  }
  // With IRPhase 0 the handles stay; without a group there are none.
  setUnits(kIRPhase, 0);
  graph->setGroup(0);
  redraw();
  double x, y;
  // The position is kept for the check without a group, where the same pixel must show the bare
  // line in place of the disc.
  graph->getHandlePosition(0, x, y);
  EXPECT_EQ(redOf(at(x, y)), 255);
  graph->setGroup(-1);
  redraw();
  EXPECT_EQ(at(x, y), 0xFFFFFFu);
  // A handle that is not drawn must not be found by the mouse either, even with the pointer
  // exactly on its place.
  EXPECT_EQ(graph->findHandleAt(handleAt(0), false, 100), -1);
}

TEST_F(PhaseGraphTest, HandlesSitAtTheirPhaseAndOnlyWhileEditable) {
  const struct {
    double phase, row;
  } rows[] = {{0, kPlot / 2.0}, {-100, 0}, {100, kPlot}, {50, kPlot * 0.75}, {-25, kPlot * 0.375}};
  // Positive amounts lie below the middle: row = 100 x (1 + phase / 100), so 50 lands on row 150
  // and -25 on row 75.
  setBand(0, {.hz = 1000});
  zoomAround(0);
  for (const auto& r : rows) {
    setUnits(bandParam(0, kBandPhase), r.phase);
    double x, y;
    graph->getHandlePosition(0, x, y);
    EXPECT_NEAR(y, r.row, 1e-3) << r.phase;
    EXPECT_NEAR(x, 300, 1e-6);
  }
  // A phase no parameter should hold lands mid-plot.
  fx.setParameter(bandParam(0, kBandPhase), std::numeric_limits<float>::quiet_NaN());
  double x, y;
  graph->getHandlePosition(0, x, y);
  EXPECT_TRUE(y >= 0 && y <= kPlot) << y;

  setUnits(bandParam(0, kBandPhase), 0);
  redraw();
  EXPECT_EQ(redOf(at(300, kPlot / 2)), 255);  // the red disc over the curves
  // Some of the layers below may show through the disc, hence a limit for green and not zero.
  EXPECT_LT(greenOf(at(300, kPlot / 2)), 64);
  // Three pixels off the centre still hits. The hit also sets the hover and selects the band, so
  // this query changes state.
  EXPECT_EQ(graph->findHandleAt(handleAt(0) + CPoint(3, 3), false, 100), 0);
  EXPECT_EQ(graph->getHoverBand(), 0);
  EXPECT_TRUE(graph->isBandSelected(0));
  // Leaving the editable mode does not clear the hover by itself in this test; the next query
  // does, by finding nothing.
  graph->setPhaseEditable(false);
  EXPECT_EQ(graph->findHandleAt(handleAt(0), false, 100), -1);
  EXPECT_FALSE(graph->isBandSelected(0));  // leaving a handle deselects its band
  redraw();
  EXPECT_NE(redOf(at(300, kPlot / 2)), 255);
}

TEST_F(PhaseGraphTest, ABypassedBandHasAGreyedHandleAndNoCurve) {
  setBand(0, {.state = 1, .gain = 0.8, .q = 0.5});
  zoomAround(0);
  harness.viewHooks()->colours[0] = 0x00FF00;  // green
  redraw();
  for (double t : graph->getPhaseAtColumn()) ASSERT_EQ(t, 0.0);
  double x, y;
  graph->getHandlePosition(0, x, y);
  // (c + 384) / 4 = (96, 159, 96), half transparent over the white total: a pale grey-green.
  const uint32_t centre = at(x, y);
  EXPECT_EQ(redOf(centre), blueOf(centre));
  // The handle colour is (0 + 384) / 4 = 96 for red and blue and (255 + 384) / 4 = 159 for green.
  // Half over white that gives about 175 and 207, a difference of 32, so a margin of 20 leaves
  // room for rounding.
  EXPECT_GT(greenOf(centre), redOf(centre) + 20);
  EXPECT_GT(redOf(centre), 96);
  EXPECT_LT(greenOf(centre), 255);
  // State 0: no handle at all.
  setUnits(bandParam(0, kBandState), 0);
  redraw();
  EXPECT_EQ(at(x, y), 0xFFFFFFu);
}

TEST_F(PhaseGraphTest, DraggingAHandleMovesItsPhaseTwoHundredPercentPerPlotHeightInOneGesture) {
  setBand(0, {.hz = 1000, .phase = -100});
  zoomAround(0);
  redraw();
  const int32_t phase = bandParam(0, kBandPhase);
  const CPoint top = handleAt(0);
  // At -100 percent the handle's centre is on the first row of the plot, which leaves the full
  // height for the drag.
  ASSERT_EQ(top.v, rect.top);
  kit->down(top.h, top.v);
  ASSERT_TRUE(graph->isDragging());
  // Four steps of 50 rows make 200 rows, and so 200 percent: from -100 to 100, reached in several
  // moves but within one gesture.
  for (int i = 1; i <= 4; ++i) kit->move(top.h, top.v + 50 * i, kLButton);
  EXPECT_NEAR(units(phase), 100.0, 1e-3);
  kit->up(top.h, top.v + 200);
  EXPECT_FALSE(graph->isDragging());
  EXPECT_EQ(editor().calls, (std::vector<testsupport::RecordingEditor::Call>{{true, phase}, {false, phase}}));
  EXPECT_TRUE(kit->gesturesBalanced());

  // Fine mode: a tenth of that.
  setUnits(phase, -100);
  redraw();
  kit->clearRecords();
  kit->down(top.h, top.v, kLButton | kShift);
  kit->move(top.h, top.v + 100, kLButton | kShift);
  kit->move(top.h, top.v + 200, kLButton | kShift);
  // 200 rows in fine mode are worth 20 percent, so the phase goes from -100 to -80.
  EXPECT_NEAR(units(phase), -80.0, 1e-3);
  // Buttons that change mid-drag close the gesture and open a new one.
  kit->move(top.h, top.v + 200, kLButton);
  kit->move(top.h, top.v + 220, kLButton);
  EXPECT_NEAR(units(phase), -60.0, 1e-3);
  kit->up(top.h, top.v + 220);
  EXPECT_EQ(editor().calls, (std::vector<testsupport::RecordingEditor::Call>{
                                {true, phase}, {false, phase}, {true, phase}, {false, phase}}));
  EXPECT_TRUE(kit->gesturesBalanced());
  // The listener heard the parameter, then the graph's own tag, for every move.
  const auto changes = kit->listener().changes();
  // Four moves were sent since the records were cleared, among them the one that changed just the
  // buttons, so four reports are due.
  int moves = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (changes[i].tag != phase) continue;
    ++moves;
    // Checked before the next entry is read, as a phase report at the very end of the list would
    // have no partner.
    ASSERT_LT(i + 1, changes.size());
    EXPECT_EQ(changes[i + 1].tag, kGUIPhaseGraph);
  }
  EXPECT_EQ(moves, 4);
}

TEST_F(PhaseGraphTest, ADoubleClickOrTheResetModifierPutsAHandleBackToZero) {
  setBand(0, {.hz = 1000, .phase = 70});
  zoomAround(0);
  redraw();
  const int32_t phase = bandParam(0, kBandPhase);
  for (const CButtonState reset : {kLButton | kDoubleClick, kLButton | kControl}) {
    setUnits(phase, 70);
    redraw();
    kit->clearRecords();
    const CPoint h = handleAt(0);
    // The reset is complete at the press, and the answer tells the frame that no move or release
    // is wanted; no up() is therefore sent, and the gesture must already be closed.
    EXPECT_EQ(kit->down(h.h, h.v, reset), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_NEAR(units(phase), 0.0, 1e-4);
    EXPECT_EQ(editor().calls,
              (std::vector<testsupport::RecordingEditor::Call>{{true, phase}, {false, phase}}));
    EXPECT_TRUE(kit->gesturesBalanced());
    EXPECT_FALSE(graph->isDragging());
  }
}

TEST_F(PhaseGraphTest, AClickOnAHandleNamesItsPhaseToTheHostWhileItIsHovered) {
  setBand(3, {.hz = 1000, .phase = 20});
  zoomAround(3);
  redraw();
  // Nothing has been hovered yet, and -1 says there is no parameter to name.
  EXPECT_EQ(graph->getHoveredParameter(), -1);
  const CPoint h = handleAt(3);
  CPoint frame = h;
  // trackHover() takes frame coordinates, as handleAt() gives them, and needs no button or press.
  graph->trackHover(frame, 0);
  EXPECT_EQ(graph->getHoverBand(), 3);
  EXPECT_EQ(graph->getHoveredParameter(), bandParam(3, kBandPhase));
  kit->click(h.h, h.v);
  // The click leaves the band remembered as the last one although the hover and selection end with
  // the release.
  EXPECT_EQ(graph->getLastBand(), 3);
  EXPECT_EQ(graph->getHoverBand(), -1);
  // The release deselected it; the next hover selects it again.
  EXPECT_EQ(graph->getHoveredParameter(), -1);
  graph->trackHover(frame, 0);
  EXPECT_EQ(graph->getHoveredParameter(), bandParam(3, kBandPhase));
  // Away from the handle the hover ends and deselects.
  graph->trackHover(CPoint(h.h + 100, h.v), 0);
  EXPECT_EQ(graph->getHoverBand(), -1);
  EXPECT_EQ(graph->getHoveredParameter(), -1);
  EXPECT_TRUE(kit->gesturesBalanced());
}

TEST_F(PhaseGraphTest, APlainMarqueeSelectsExactlyTheHandlesInsideAndShiftOnlyAdds) {
  // Two decades over 600 columns put 200, 1000 and 5000 Hz at about columns 90, 300 and 510, with
  // the phases at rows 50, 100 and 150, so the three handles are far enough apart to frame one by
  // one.
  graph->setZoom({100, 10000});
  setBand(0, {.hz = 200, .phase = -50});
  setBand(1, {.hz = 1000, .phase = 0});
  setBand(2, {.hz = 5000, .phase = 50});
  redraw();
  // Band 2 starts out selected and lies outside the frame drawn next, so a plain marquee has to
  // drop it.
  graph->setSelectionMask(0b100);
  const CPoint h0 = handleAt(0), h1 = handleAt(1);
  // Around bands 0 and 1, from empty plot.
  kit->down(h0.h - 20, h0.v - 20);
  ASSERT_TRUE(graph->isMarqueeActive());
  kit->move(h1.h + 20, h1.v + 20, kLButton);
  EXPECT_EQ(graph->getSelectionMask(), 0b011u);
  // The selection is worked out again at each move from what the frame holds now, so it can shrink
  // as well as grow.
  kit->move(h0.h + 20, h1.v + 20, kLButton);  // band 1 falls out again
  EXPECT_EQ(graph->getSelectionMask(), 0b001u);
  redraw();
  // The marquee's upper right corner is drawn in white; the pixel is turned back from frame to
  // view coordinates.
  EXPECT_EQ(at(h0.h + 20 - rect.left, h0.v - 20 - rect.top), 0xFFFFFFu);  // its corner
  kit->up(h0.h + 20, h1.v + 20);
  EXPECT_FALSE(graph->isMarqueeActive());
  EXPECT_FALSE(graph->isDragging());
  // With Shift: band 1 joins, band 0 stays although it lies outside.
  const CPoint h2 = handleAt(2);
  kit->down(h1.h - 10, h1.v - 10, kLButton | kShift);
  kit->move(h2.h + 10, h2.v + 10, kLButton | kShift);
  EXPECT_EQ(graph->getSelectionMask(), 0b111u);
  kit->up(h2.h + 10, h2.v + 10, kLButton | kShift);
  // The selection is set by hand to band 0 alone, so the next marquee around band 1 shows plainly
  // that Shift keeps what was there.
  graph->setSelectionMask(0b001);
  kit->down(h1.h - 10, h1.v - 10, kLButton | kShift);
  kit->move(h1.h + 10, h1.v + 10, kLButton | kShift);
  EXPECT_EQ(graph->getSelectionMask(), 0b011u);
  kit->up(h1.h + 10, h1.v + 10, kLButton | kShift);
  // The selection went out under 700 + band.
  bool sentBand1 = false;
  // 701 is band 1, and the value 1.0 says selected; the reports of the whole test are searched.
  for (const auto& e : kit->listener().changes()) sentBand1 |= e.tag == 701 && e.value == 1.0f;
  EXPECT_TRUE(sentBand1);
  EXPECT_TRUE(kit->gesturesBalanced());
}

TEST_F(PhaseGraphTest, TheZoomBarDragsAndResetsAsTheResponseGraphsDoes) {
  redraw();
  const double max = graph->getMaximumFrequency();
  // Nine rows below the end of the plot, which is inside the zoom bar.
  const CCoord barY = rect.top + kPlot + 9;
  graph->setZoom({100, 1000});
  redraw();
  const double xl = zoomBarXOfFrequency(100, max, kWidth), xh = zoomBarXOfFrequency(1000, max, kWidth);
  // The low end to where 300 Hz sits on the bar's scale.
  kit->down(rect.left + xl + 2, barY);
  kit->move(rect.left + zoomBarXOfFrequency(300, max, kWidth), barY, kLButton);
  kit->up(rect.left + zoomBarXOfFrequency(300, max, kWidth), barY);
  // The pointer moves on whole pixels of a logarithmic bar, so the frequency can be matched to a
  // couple of percent at best.
  EXPECT_NEAR(graph->getZoom().low, 300, 300 * 0.02);
  EXPECT_EQ(graph->getZoom().high, 1000);
  // A right click alone is not taken; with the left button held it resets the zoom.
  EXPECT_EQ(kit->down(rect.left + xh, barY, kRButton), kMouseEventNotHandled);
  // The right click must not have reset the zoom, or the next check would prove nothing.
  EXPECT_NE(graph->getZoom(), (ZoomRange{10, max}));
  kit->down(rect.left + xh, barY, kLButton | kRButton);
  EXPECT_EQ(graph->getZoom(), (ZoomRange{10, max}));
  // The wheel is swallowed.
  const ZoomRange before = graph->getZoom();
  // The view answers true so the wheel goes no further, yet the zoom keeps its value.
  EXPECT_TRUE(kit->wheel(rect.left + 100, rect.top + 50, 3));
  EXPECT_EQ(graph->getZoom(), before);
  EXPECT_TRUE(kit->gesturesBalanced());
}

TEST_F(PhaseGraphTest, AFallingRateKeepsTheZoomAnOctaveWide) {
  fx.setSampleRate(96000.0f);
  fx.resume();
  // The half rate is read again when the grid is made, so the grid is marked dirty to bring the
  // zoom's high end up to 48000.
  graph->setGridDirty(true);
  redraw();
  EXPECT_EQ(graph->getZoom().high, 48000);
  // This is the narrowest zoom allowed, at the very top; both ends lie above the half rate that
  // comes next.
  graph->setZoom({24000, 48000});
  fx.setSampleRate(44100.0f);
  fx.resume();
  // The zoom is corrected by this query alone, before any paint, so that a mouse event arriving
  // first does not work with frequencies past the new half rate.
  graph->findHandleAt(CPoint(0, 0), true, 100);
  EXPECT_EQ(graph->getZoom().high, 22050);
  EXPECT_LE(graph->getZoom().low, 22050 / 2.0);
  redraw();
  EXPECT_EQ(graph->getMaximumFrequency(), 22050.0f);
  // High falls to 22050, and low has to follow to half of that, 11025; otherwise low would lie
  // above high.
  EXPECT_EQ(graph->getZoom(), (ZoomRange{11025, 22050}));
}

TEST_F(PhaseGraphTest, TheGridHasSevenDegreeRowsLabelledFromMinus180) {
  redraw();
  CDIB* grid = graph->getGridLayer();
  ASSERT_NE(grid, nullptr);
  for (int32_t i = 0; i < 7; ++i) {
    // Whole-number division puts the lines at rows 0, 33, 66, 99, 132, 165 and 199, the last one
    // still inside the plot.
    const int32_t y = i * (kPlot - 1) / 6;
    // A column right of every label and away from the frequency lines: the row's grey over byte 20.
    const uint8_t* p = grid->pixelAt(3, y);
    EXPECT_GT(p[0], 20) << i;
    EXPECT_EQ(p[0], p[1]);
  }
  // Row 15 lies between the first two lines and must show the bare fill, so the loop above did
  // find lines and not a brighter ground.
  EXPECT_EQ(grid->pixelAt(3, 15)[0], 20);
  // Labels: something bright at the right edge near each labelled row, none near the last.
  const auto brightNear = [&](int32_t y0) {
    // The search covers nine rows, cut to the plot, and the columns 540 to 595 where the labels
    // stand. A value over 200 is far brighter than the grid's ground.
    for (int32_t y = std::max(0, y0); y < std::min(kPlot, y0 + 9); ++y)
      for (int32_t x = kWidth - 60; x < kWidth - 4; ++x)
        if (grid->pixelAt(x, y)[0] > 200) return true;
    return false;
  };
  EXPECT_TRUE(brightNear(2));
  EXPECT_TRUE(brightNear(3 * (kPlot - 1) / 6 - 4));
  EXPECT_FALSE(brightNear(kPlot - 9) && !brightNear(5 * (kPlot - 1) / 6 - 4));
}

TEST_F(PhaseGraphTest, TheViewAnswersItsKitTypesLayersAndCopies) {
  EXPECT_TRUE(graph->isTypeOf("PhaseGraph"));
  EXPECT_TRUE(graph->isTypeOf("CControl"));
  EXPECT_TRUE(graph->isTypeOf("CView"));
  EXPECT_FALSE(graph->isTypeOf("EQGraph"));
  EXPECT_FALSE(graph->isTypeOf("nControl"));
  EXPECT_TRUE(graph->isPhaseEditable());
  EXPECT_EQ(graph->getGroup(), 0);
  // The default zoom already ends at 22050, since the first draw in the fixture has made the grid.
  EXPECT_EQ(graph->getZoom(), (ZoomRange{10, 22050}));
  EXPECT_EQ(graph->getPlotHeight(), kPlot);
  ASSERT_NE(graph->getCurveLayer(), nullptr);
  EXPECT_EQ(graph->getCurveLayer()->width(), kWidth);
  // The curve layer has six rows more than the view, the grid layer exactly the view's height.
  EXPECT_EQ(graph->getCurveLayer()->height(), kPlot + kZoomBarHeight + 6);
  EXPECT_EQ(graph->getZoomBarLayer()->height(), kZoomBarHeight);
  EXPECT_EQ(graph->getGridLayer()->height(), kPlot + kZoomBarHeight);

  setBand(0, {.hz = 1000, .phase = 30});
  graph->setSelectionMask(0x5);
  graph->setGroup(0);
  redraw();
  // A copy deleted before the original leaves the original's fonts and layers alive.
  {
    // The pointer owner is for an early return from a failed check; on the normal way the view is
    // released to forget(), as the kit counts references.
    std::unique_ptr<CView> copy(graph->newCopy());
    auto* phase = dynamic_cast<PhaseGraph*>(copy.get());
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->getSelectionMask(), 0x5u);
    EXPECT_NE(phase->getCurveLayer(), graph->getCurveLayer());
    // The copy belongs to no frame, so it is drawn into a bitmap of its own, which has to outlast
    // the context.
    CDIB target(kWidth + 20, kPlot + 40, 0);
    CDrawContext context(&target);
    phase->draw(&context);
    // Every seventh column of one row is compared by its four bytes: the copy must build the same
    // curves by itself in a layer it does not share.
    for (int32_t x = 0; x < kWidth; x += 7)
      ASSERT_EQ(
          std::memcmp(phase->getCurveLayer()->pixelAt(x, 60), graph->getCurveLayer()->pixelAt(x, 60), 4), 0)
          << x;
    copy.release()->forget();
  }
  // Drawing the original now would touch any font or layer that had been released along with the
  // copy.
  redraw();
  EXPECT_EQ(graph->getSelectionMask(), 0x5u);
}

TEST(PhaseGraphSizes, TinyViewsDrawAndTakeTheMouseWithoutHarm) {
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness& kit = harness.viewFrame(60, 80);
  // The sizes go from nothing at all through a single column to views about as high as the zoom
  // bar, where little or no plot is left.
  for (const CRect r : {CRect(5, 5, 5, 5), CRect(5, 5, 10, 10), CRect(5, 5, 24, 24), CRect(5, 5, 6, 65),
                        CRect(5, 5, 25, 24), CRect(5, 5, 55, 25)}) {
    SCOPED_TRACE(testing::Message() << r.width() << " x " << r.height());
    auto* graph = kit.add(new PhaseGraph(r, kGUIPhaseGraph, &kit.listener(), &fx, nullptr, nullptr));
    // Even an empty view reports one row, so code that divides by the plot height has no zero to
    // meet.
    EXPECT_GE(graph->getPlotHeight(), 1);
    graph->invalid();
    kit.pump();
    kit.down(r.left + 1, r.top + 1);
    // The drag goes from the plot down to the last row, and the later one runs 40 pixels past the
    // right edge, so positions outside the view are handled too.
    kit.move(r.left + 3, r.bottom - 1, kLButton);
    kit.up(r.left + 3, r.bottom - 1);
    // Both buttons together are the zoom reset. No release follows, so the next press must find
    // nothing left open.
    kit.down(r.left, r.bottom - 1, kLButton | kRButton);
    kit.down(r.left + 1, r.bottom - 2);
    kit.move(r.right + 40, r.bottom - 2, kLButton);
    kit.up(r.right + 40, r.bottom - 2);
    graph->trackHover(CPoint(r.left, r.top), 0);
    graph->invalid();
    kit.pump();
    EXPECT_TRUE(kit.gesturesBalanced());
    // Taken out so that the next size has the frame to itself; the pointer is not used after this.
    kit.frame().removeView(graph);
  }
}

}  // namespace

namespace {

TEST_F(PhaseGraphTest, TheReadoutFollowsTheHoverAndARemovedGraphEndsItsDrag) {
  graph->setPhaseEditable(false);
  graph->setZoom({100, 10000});
  redraw();
  EXPECT_STREQ(graph->getCursorReadout(), "");  // no position seen yet
  graph->trackHover(CPoint(rect.left + 300, rect.top + 20), 0);
  redraw();
  // Column 300 is the middle of 100 to 10000 Hz, and the square root of 100 x 10000 is 1000.
  EXPECT_STREQ(graph->getCursorReadout(), "Cursor: 1000.0Hz");
  EXPECT_STREQ(graph->getGraphReadout(), "Graph: 0.00 deg");
  graph->trackHover(CPoint(rect.right + 5, rect.top + 20), 0);  // outside: the last column stays
  redraw();
  EXPECT_STREQ(graph->getCursorReadout(), "Cursor: 1000.0Hz");

  graph->setPhaseEditable(true);
  setBand(0, {.hz = 1000, .phase = 10});
  redraw();
  const CPoint h = handleAt(0);
  kit->down(h.h, h.v);
  kit->move(h.h, h.v + 30, kLButton);
  ASSERT_TRUE(graph->isDragging());
  // The gesture has to be open at this point, or the check after the removal would pass without
  // the graph doing anything.
  EXPECT_FALSE(kit->gesturesBalanced());
  // The button is still down and no release will reach the removed view, so it has to close its
  // gesture on the way out. From here on the test asks just the kit, not the graph.
  kit->frame().removeView(graph);
  EXPECT_TRUE(kit->gesturesBalanced());
}

}  // namespace
