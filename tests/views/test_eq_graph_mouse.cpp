// Editing bands on the response graph with the mouse, the graph mounted alone in the kit harness over a
// real effect: scripted presses, moves and releases checked against the writes the listener hears (tag,
// value, order) and the gestures the frame's editor hears, with the balance check after every sequence;
// the arithmetic of new bands and drags as tables; hover and the panel's fade on the fake wall clock; the
// cursor through the fake platform services; the marquee as pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraph.h"
#include "ui/views/GraphEditRules.h"
#include "ui/views/Keyboard.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;
using testsupport::RecordingEditor;
using testsupport::RecordingListener;
using Call = RecordingEditor::Call;

namespace {

// The two right-click actions are values of one field that starts at bit 7 of the edit flags: 1
// inverts, 2 bypasses, and 0 leaves a right-click on a band without effect. Sticky Selection is
// the separate bit 9. The lowest bits hold the "New Band Types" choice, which tests pass as plain
// 1 or 2.
constexpr uint32_t kRightClickBypass = 2u << 7;
constexpr uint32_t kRightClickInvert = 1u << 7;
constexpr uint32_t kStickySelection = 1u << 9;
constexpr uint32_t kNewBandQFollowsZoom = 1u << 6;

// ---- Arithmetic

TEST(GraphEditRules, NewBandTypeAndQByFrequencyAndGain) {
  // The whole range is visible and Q is told not to follow the zoom, so only frequency, gain and
  // the types choice can decide the result.
  const ZoomRange whole{10, 22050};
  // Bit 0 of types chooses by frequency, bit 1 by gain, and 3 is both. Gains are judged against
  // the range of 3 dB passed below: -0.9 of it is -2.7, so -2.8 gives a notch, while -2.0 lies
  // between -2.7 and -1.5 and gives a peak with Q 1.2. On the plus side the limit is +1.5, so 1.4
  // stays plain and 2.0 does not.
  const struct {
    const char* what;
    double hz, gain;
    int32_t types;  // "New Band Types"
    int32_t type;
    float q;
  } table[] = {
      {"peaks only", 50, -2.9, 0, 1, 0.707f},
      {"low shelf at 50 Hz", 50, 1, 1, 3, 0.707f},
      {"high-pass at 15 Hz", 15, 1, 1, 2, 0.707f},
      {"low-pass at 12 kHz", 12000, 1, 1, 5, 0.707f},
      {"high shelf at 5 kHz", 5000, 1, 1, 4, 0.707f},
      {"peak at 1 kHz", 1000, 1, 1, 1, 0.707f},
      {"notch below -0.9 range", 1000, -2.8, 2, 6, 0.707f},
      {"peak Q 1.2 between -0.9 and -0.5 range", 1000, -2.0, 2, 1, 1.2f},
      {"peak Q 1.2 above +0.5 range", 1000, 2.0, 2, 1, 1.2f},
      {"plain peak near 0 dB", 1000, 1.4, 2, 1, 0.707f},
      {"both: notch wins over the shelf", 50, -2.8, 3, 6, 0.707f},
      {"both: a low shelf with Q 1.2", 50, 2.0, 3, 3, 1.2f},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    const grapheditrules::NewBandShape shape =
        grapheditrules::newBandShape(row.hz, row.gain, 3.0, row.types, false, whole, 22050);
    EXPECT_EQ(shape.type, row.type);
    EXPECT_FLOAT_EQ(shape.q, row.q);
  }
}

// Q follows the logarithm of the visible frequency ratio, between 0.707 for the whole range and 20
// for one octave. Two maximum frequencies are tried because the fully zoomed-out ratio depends on
// the maximum.
TEST(GraphEditRules, NewBandQFollowsZoomFromUnchangedToTwenty) {
  for (double maximum : {22050.0, 48000.0}) {
    // Fully zoomed out: unchanged; at one octave: 20, anywhere for a peak or a notch.
    EXPECT_NEAR(grapheditrules::newBandShape(1000, 0, 3, 0, true, {10, maximum}, maximum).q, 0.707f, 1e-6);
    EXPECT_NEAR(grapheditrules::newBandShape(1000, 0, 3, 0, true, {500, 1000}, maximum).q, 20.0f, 1e-4);
    // With types 2 a gain of -2.9 makes a notch, which must follow the zoom exactly as the peak
    // above does.
    EXPECT_NEAR(grapheditrules::newBandShape(1000, -2.9, 3, 2, true, {500, 1000}, maximum).q, 20.0f, 1e-4);
    // Halfway (in log terms) between the two.
    const double half = std::sqrt(maximum / 20.0);
    const float q = grapheditrules::newBandShape(1000, 0, 3, 0, true, {100, 200 * half}, maximum).q;
    EXPECT_NEAR(q, 0.707 * std::pow(20.0 / 0.707, 0.5), 1e-3);
    // Shelves and pass bands keep their Q.
    EXPECT_FLOAT_EQ(grapheditrules::newBandShape(50, 0, 3, 1, true, {500, 1000}, maximum).q, 0.707f);
  }
}

// A drag edits one band field per axis. The table covers each type with the alternate drag off and
// on, and with the option that lets pass filters drag Q instead of slope. That option changes
// types 2 and 5; the rows for 1, 3, 4 and 6 show it leaving the others as they were.
TEST(GraphEditRules, DragFieldsByTypeAlternateAndFilterDrags) {
  const struct {
    int32_t type;
    bool alternate, filterDragsQ;
    int32_t h, v;
  } table[] = {
      {1, false, false, kBandFrequency, kBandGain},  {1, true, false, kBandQ, kBandQ},
      {1, false, true, kBandFrequency, kBandGain},   {1, true, true, kBandQ, kBandQ},
      {3, false, false, kBandFrequency, kBandGain},  {3, true, false, kBandShift, kBandQ},
      {4, false, true, kBandFrequency, kBandGain},   {4, true, true, kBandShift, kBandQ},
      {6, false, false, kBandFrequency, kBandQ},     {6, true, false, kBandQ, kBandQ},
      {6, false, true, kBandFrequency, kBandQ},      {6, true, true, kBandQ, kBandQ},
      {2, false, false, kBandFrequency, kBandSlope}, {2, true, false, kBandQ, kBandQ},
      {5, false, false, kBandFrequency, kBandSlope}, {5, true, false, kBandQ, kBandQ},
      {2, false, true, kBandFrequency, kBandQ},      {2, true, true, kBandQ, kBandSlope},
      {5, false, true, kBandFrequency, kBandQ},      {5, true, true, kBandQ, kBandSlope},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << " alternate " << row.alternate << " Q drags "
                                    << row.filterDragsQ);
    const grapheditrules::DragFields f =
        grapheditrules::dragFields(row.type, row.alternate, row.filterDragsQ);
    EXPECT_EQ(f.horizontal, row.h);
    EXPECT_EQ(f.vertical, row.v);
    // For pass filters with Q drags on, the reported alternate flag is the reverse of the one
    // passed in: a plain drag on type 2 comes back as alternate, an Alt drag as plain. For the
    // other types it passes through unchanged.
    const bool passType = row.type == 2 || row.type == 5;
    EXPECT_EQ(f.alternate, passType && row.filterDragsQ ? !row.alternate : row.alternate);
  }
}

// The scale is the magnitude of the dragged band's gain divided by the largest magnitude in the
// list. With 3, 9 and -6 the largest is 9, so dragging the band at -6 gives 6/9; the sign plays no
// part.
TEST(GraphEditRules, GainScaleKeepsTheLargestFollowerInsideTheDraggedMovement) {
  const float gains[] = {3, 9, -6};
  EXPECT_FLOAT_EQ(grapheditrules::gainScaleOf(3, gains, 3), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(grapheditrules::gainScaleOf(9, gains, 3), 1.0f);
  EXPECT_FLOAT_EQ(grapheditrules::gainScaleOf(-6, gains, 3), 6.0f / 9.0f);
  // A dragged gain of zero gives 1, not 0, which as a factor would hold every follower still.
  EXPECT_FLOAT_EQ(grapheditrules::gainScaleOf(0, gains, 3), 1.0f);
  // Entries that are not finite are skipped, so only 12 counts and 3 / 12 is 0.25. A dragged gain
  // that is itself not a number falls back to 1.
  const float odd[] = {NAN, INFINITY, 12};
  EXPECT_FLOAT_EQ(grapheditrules::gainScaleOf(3, odd, 3), 0.25f);
  EXPECT_FLOAT_EQ(grapheditrules::gainScaleOf(NAN, odd, 3), 1.0f);
}

// ---- The graph under the mouse

// A graph of 600 x 219 at (10, 10) over a real effect. The listener records and, like the editor, applies
// band values to the effect (Groups of -1 as every group, Type and Subtype indices as their values).
class GraphMouse : public ::testing::Test {
 protected:
  // Mounts the graph with a 10 pixel margin in its frame and closes the loop the editor would
  // close: the graph writes to the listener, the callback passes the value to the effect, and the
  // graph reads the effect when it next draws. The callback looks at applyWrites on each call, so
  // a test can cut the loop at any point.
  void SetUp() override {
    kit = &harness.viewFrame(620, 239);
    rect = CRect(10, 10, 610, 229);
    graph = kit->add(new EQGraph(rect, kGUIEQGraph, &kit->listener(), &fx, getBitmap(101), getBitmap(102)));
    kit->listener().onChanged = [this](CControl* c) {
      if (applyWrites) apply(c->getTag(), c->getValue());
    };
    redraw();
  }
  // Runs after each test, so a gesture left open fails even a test that never looks at gestures
  // itself.
  void TearDown() override { EXPECT_TRUE(kit->gesturesBalanced()); }

  // Turns a value as the graph writes it into the normalised value the effect stores. Tags outside
  // the parameter range, such as those for the selection, are ignored.
  void apply(int32_t tag, float v) {
    if (tag < 0 || tag >= kNumParams) return;
    const int32_t kind = fx.getBandParameterKind(tag);
    if (kind == kBandGroups && v < 0) v = 1.0f;
    // The graph writes Type as an index from 0, while the parameter's units start at 1: index 2
    // becomes type 3, the low shelf. Subtype counts from 0 on both sides and needs no shift.
    if (kind == kBandType) v = fx.PlugBase::valueToNormalised(tag, v + 1);
    if (kind == kBandSubtype) v = fx.PlugBase::valueToNormalised(tag, v);
    fx.setParameter(tag, v);
  }
  void setUnits(int32_t index, float units) {
    fx.setParameter(index, fx.PlugBase::valueToNormalised(index, units));
  }
  // Puts a band in a known condition, in units. State 0 is unused, 1 bypassed and 2 on; Groups is
  // set to 255. Frequency goes through the effect's own conversion and not through setUnits, which
  // names the PlugBase one. Tests call it again to undo what an earlier drag did to the band.
  void setBand(int32_t band, int32_t state, int32_t type, float gain = 0, float hz = 1000) {
    setUnits(bandParam(band, kBandState), float(state));
    setUnits(bandParam(band, kBandType), float(type));
    setUnits(bandParam(band, kBandGain), gain);
    setUnits(bandParam(band, kBandGroups), 255);
    fx.setParameter(bandParam(band, kBandFrequency),
                    fx.valueToNormalised(bandParam(band, kBandFrequency), hz));
  }
  float units(int32_t index) { return fx.getParameterValue(index); }
  void redraw() {
    graph->invalid();
    kit->pump();
  }
  // Where band b's handle is, in frame coordinates.
  CPoint handle(int32_t b) {
    // The graph reports the position relative to itself and as a fraction; adding the view's
    // corner and rounding gives a pixel the mouse can be sent to. The result is a snapshot, so it
    // must be fetched again once the band or the zoom has changed.
    double x = 0, y = 0;
    graph->getHandlePosition(b, x, y);
    return CPoint(rect.left + CCoord(std::lround(x)), rect.top + CCoord(std::lround(y)));
  }
  // The frame point of a frequency and level on the plot.
  CPoint plotPoint(double hz, double dB) {
    // Uses the zoom and range in force at the call, so set those first. The point is rounded to
    // whole pixels: a test that needs the exact frequency or level under it has to convert the
    // pixel back.
    const ZoomRange zoom = graph->getZoom();
    return CPoint(rect.left + CCoord(std::lround(columnOfFrequency(hz, zoom, graph->getPlotWidth()))),
                  rect.top + CCoord(std::lround(rowOfLevel(dB, graph->getRange(), graph->getPlotHeight()))));
  }
  // The band parameter writes heard, in order.
  std::vector<std::pair<int32_t, float>> writes() const {
    // Other tags are dropped so that selection changes do not disturb the comparisons.
    // kGUIReloadFreqDefault is kept although it is no band parameter, because its place in the
    // sequence for a new band is checked.
    std::vector<std::pair<int32_t, float>> out;
    for (const auto& e : kit->listener().changes())
      if ((e.tag >= 0 && e.tag < kNumParams) || e.tag == kGUIReloadFreqDefault)
        out.emplace_back(e.tag, e.value);
    return out;
  }
  // Each call holds true for a gesture opened or false for one closed, then the parameter index.
  // This is the live record, not a copy, so clear() empties it.
  std::vector<Call>& frameCalls() { return kit->editor()->calls; }
  void clear() { kit->clearRecords(); }

  // The harness must be declared before fx, since members are initialised in declaration order and
  // the effect comes from it.
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness* kit = nullptr;
  CRect rect;
  // A plain pointer to a view that sits in the frame's tree. A test that takes the view out must
  // set this to null.
  EQGraph* graph = nullptr;
  bool applyWrites = true;
};

TEST_F(GraphMouse, AControlClickOnEmptyPlotAddsTheBandItsPlaceAndPreferencesSay) {
  const struct {
    const char* what;
    uint32_t editFlags;
    double hz, level;  // level as a fraction of the range
    int32_t type;
    float q;
  } table[] = {
      {"By Freq: low shelf at 50 Hz", 1, 50, 0.3, 3, 0.707f},
      {"By Freq: high-pass at 15 Hz", 1, 15, 0.3, 2, 0.707f},
      {"By Freq: low-pass at 12 kHz", 1, 12000, -0.3, 5, 0.707f},
      {"By Gain: notch below -0.9 range", 2, 1000, -0.95, 6, 0.707f},
      {"By Gain: Q 1.2 between -0.9 and -0.5 range", 2, 1000, -0.7, 1, 1.2f},
      {"Peaks", 0, 50, -0.95, 1, 0.707f},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    // With all bands unused, the new one takes band 0 in every row, which is why the indices below
    // can be fixed.
    for (int32_t b = 0; b < kMaxBands; ++b) setUnits(bandParam(b, kBandState), 0);
    graph->setEditFlags(row.editFlags);
    redraw();
    const CPoint at = plotPoint(row.hz, row.level * graph->getRange());
    // The click lands on a whole pixel, so the expected frequency and gain are worked back from
    // that pixel and not taken from the row. The top of the plot is +range and the bottom -range:
    // a quarter of the way down gives 1 - 2 * 0.25, half the range.
    const double hz = frequencyOfColumn(at.h - rect.left, graph->getZoom(), graph->getPlotWidth());
    const double dB = (1.0 - 2.0 * (at.v - rect.top) / graph->getPlotHeight()) * graph->getRange();
    clear();
    kit->click(at.h, at.v, kLButton | kControl);
    const int32_t p = bandParam(0, 0);
    const auto w = writes();
    // This has to stop the test, as the checks below index up to entry 10.
    ASSERT_GE(w.size(), 11u);
    // The first nine writes, in order. The reload of the frequency default follows at entry 9 and
    // State comes last at entry 10, so the band is not switched on until its other fields are in
    // place.
    const std::vector<int32_t> order = {p + kBandGroups, p + kBandType,      p + kBandSubtype,
                                        p + kBandGain,   p + kBandFrequency, p + kBandQ,
                                        p + kBandShift,  p + kBandSlope,     p + kBandPhase};
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(w[i].first, order[i]) << i;
    EXPECT_EQ(w[9], (std::pair<int32_t, float>{kGUIReloadFreqDefault, 0.0f}));
    EXPECT_EQ(w[10].first, p + kBandState);
    // Type goes out as an index from 0, one less than the row's type; the fixture's apply() adds
    // the one back, so the effect ends up at row.type.
    EXPECT_FLOAT_EQ(w[1].second, float(row.type - 1));
    EXPECT_NEAR(w[3].second, fx.valueToNormalised(p + kBandGain, float(dB)), 1e-6);
    EXPECT_NEAR(w[4].second, fx.valueToNormalised(p + kBandFrequency, float(hz)), 1e-6);
    EXPECT_NEAR(w[5].second, fx.valueToNormalised(p + kBandQ, row.q), 1e-6);
    EXPECT_EQ(units(p + kBandType), float(row.type));
    // The new band is selected, hovered and its panel shown; its handle was grabbed and let go.
    EXPECT_TRUE(graph->isBandSelected(0));
    EXPECT_EQ(graph->getHoverBand(), 0);
    EXPECT_TRUE(kit->gesturesBalanced());
  }
}

TEST_F(GraphMouse, WithEveryBandInUseAControlClickAddsNothingAndClearsTheSelection) {
  // All handles sit at 100 Hz and 0 dB, well away from the point clicked below, so the press is
  // sure to meet empty plot.
  for (int32_t b = 0; b < kMaxBands; ++b) setBand(b, 2, 1, 0, 100);
  graph->setSelectionMask(0x6u);
  redraw();
  clear();
  const CPoint empty = plotPoint(5000, 2.5);
  EXPECT_EQ(kit->down(empty.h, empty.v, kLButton | kControl), kMouseEventHandled);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(graph->getSelectionMask(), 0u);  // a marquee of zero size
  kit->up(empty.h, empty.v);
  EXPECT_TRUE(frameCalls().empty());
}

TEST_F(GraphMouse, ControlAltClickDeletesTheBandAndControlClickBypassesTheSelectedGroup) {
  // Frequencies of 200, 800 and 1800 Hz keep the three handles far enough apart for a click to
  // reach only one.
  for (int32_t b : {1, 2, 3}) setBand(b, 2, 1, 1, 200.0f * float(b * b));
  redraw();
  const CPoint two = handle(2);

  // Control-click on a handle of the selected group: all of them at once, each in its own gesture.
  graph->setSelectionMask(0xEu);
  graph->setEditFlags(kStickySelection);
  clear();
  // With Sticky Selection on, the press toggles and does not grab the handle. The return value
  // tells the frame not to send moves or the release, so no up() follows.
  EXPECT_EQ(kit->down(two.h, two.v, kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  const float bypassed = fx.valueToNormalised(bandParam(1, kBandState), 1);
  EXPECT_EQ(writes(), (std::vector<std::pair<int32_t, float>>{{bandParam(1, kBandState), bypassed},
                                                              {bandParam(2, kBandState), bypassed},
                                                              {bandParam(3, kBandState), bypassed}}));
  // Each band's gesture closes before the next one opens. A drag differs: it holds the gestures of
  // both its axes open together.
  EXPECT_EQ(frameCalls(), (std::vector<Call>{{true, bandParam(1, 0)},
                                             {false, bandParam(1, 0)},
                                             {true, bandParam(2, 0)},
                                             {false, bandParam(2, 0)},
                                             {true, bandParam(3, 0)},
                                             {false, bandParam(3, 0)}}));
  for (int32_t b : {1, 2, 3}) EXPECT_EQ(units(bandParam(b, kBandState)), 1.0f);
  // A double-click toggles them back; without "Sticky Selection" the handle is grabbed too.
  graph->setEditFlags(0);
  clear();
  // This press does grab the handle, so it needs the matching release below, or the gestures it
  // opened would stay open. Toggling State has not moved the handle, so the point found earlier
  // still hits it.
  EXPECT_EQ(kit->down(two.h, two.v, kLButton | kDoubleClick), kMouseEventHandled);
  kit->up(two.h, two.v, kLButton | kDoubleClick);
  for (int32_t b : {1, 2, 3}) EXPECT_EQ(units(bandParam(b, kBandState)), 2.0f);
  EXPECT_EQ(graph->getSelectionMask(), 0xEu);  // a Control or double-click is no plain click
  EXPECT_TRUE(kit->gesturesBalanced());

  // Control+Alt deletes the band under the mouse.
  clear();
  // Bands 1 to 3 are all still selected, yet only band 2 is written: unlike the toggle, deleting
  // does not spread to the selection.
  EXPECT_EQ(kit->down(two.h, two.v, kLButton | kControl | kAlt),
            kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(writes(), (std::vector<std::pair<int32_t, float>>{{bandParam(2, kBandState), 0.0f}}));
  EXPECT_EQ(frameCalls(), (std::vector<Call>{{true, bandParam(2, 0)}, {false, bandParam(2, 0)}}));
  EXPECT_EQ(units(bandParam(2, kBandState)), 0.0f);
}

TEST_F(GraphMouse, DragsOpenOneGesturePerParameterTheTypeAndModifiersChoose) {
  const struct {
    const char* what;
    int32_t type;
    CButtonState buttons;
    uint32_t displayFlags;
    int32_t h, v;
  } table[] = {
      {"peak", 1, kLButton, 0, kBandFrequency, kBandGain},
      {"peak, Alt", 1, kLButton | kAlt, 0, kBandQ, kBandQ},
      {"low shelf, Alt", 3, kLButton | kAlt, 0, kBandShift, kBandQ},
      {"high shelf", 4, kLButton, 0, kBandFrequency, kBandGain},
      {"notch", 6, kLButton, 0, kBandFrequency, kBandQ},
      {"high-pass", 2, kLButton, 0, kBandFrequency, kBandSlope},
      {"low-pass, Alt", 5, kLButton | kAlt, 0, kBandQ, kBandQ},
      {"high-pass, Q drags", 2, kLButton, graphflags::kFilterDragsQ, kBandFrequency, kBandQ},
      {"low-pass, Q drags, Alt", 5, kLButton | kAlt, graphflags::kFilterDragsQ, kBandQ, kBandSlope},
      {"Swap: the right button is the alternate drag", 3, kRButton, graphflags::kSwapAltRight, kBandShift,
       kBandQ},
      {"Swap: Alt is a plain drag", 3, kLButton | kAlt, graphflags::kSwapAltRight, kBandFrequency, kBandGain},
      {"right button, no swap: a plain drag", 6, kRButton, 0, kBandFrequency, kBandQ},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    // Every row drags the same band, so its type, gain and frequency are set afresh each time.
    setBand(4, 2, row.type, 0.1f, 1000);
    graph->setDisplayFlags(row.displayFlags);
    redraw();
    // Within reach of the handle and inside the view (a notch's handle sits on the plot's bottom edge).
    const CPoint at(handle(4).h, handle(4).v - 2);
    clear();
    EXPECT_EQ(kit->down(at.h, at.v, row.buttons), kMouseEventHandled);
    kit->move(at.h + 30, at.v + 20, row.buttons);
    kit->up(at.h + 30, at.v + 20, row.buttons);
    const int32_t h = bandParam(4, row.h), v = bandParam(4, row.v);
    // When both axes edit the same field, as with Alt on a peak where both are Q, a single gesture
    // is opened and closed. Otherwise both open, horizontal first, before either closes in the
    // same order.
    std::vector<Call> expected{{true, h}};
    if (v != h) expected.push_back({true, v});
    expected.push_back({false, h});
    if (v != h) expected.push_back({false, v});
    EXPECT_EQ(frameCalls(), expected);
    // The move wrote H, then V, then the graph's own tag.
    const auto changes = kit->listener().changes();
    // Counted from the end, because the press may have reported other things before the move.
    // Unlike the gestures, the writes are not merged: an Alt drag on a peak writes Q twice.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[changes.size() - 3].tag, h);
    EXPECT_EQ(changes[changes.size() - 2].tag, v);
    EXPECT_EQ(changes.back().tag, kGUIEQGraph);
    // The parameter writes reach the listener under the parameters' tags, so the graph must carry
    // its own tag again afterwards.
    EXPECT_EQ(graph->getTag(), kGUIEQGraph);
    EXPECT_TRUE(kit->gesturesBalanced());
  }
}

// Pressing Alt on a peak turns frequency and gain into Q on both axes. The old pair must close
// before Q opens, and Q must close before the pair opens again on letting go of Alt. Q appears
// once per phase because both axes share it.
TEST_F(GraphMouse, AModifierChangeMidDragClosesTheTwoGesturesAndOpensTheNewOnes) {
  setBand(0, 2, 1, 1, 1000);
  redraw();
  const CPoint at = handle(0);
  clear();
  kit->play({testsupport::press(at.h, at.v), testsupport::moveTo(at.h + 5, at.v),
             testsupport::moveTo(at.h + 10, at.v, kLButton | kAlt), testsupport::moveTo(at.h + 15, at.v),
             testsupport::release(at.h + 15, at.v)});
  const int32_t f = bandParam(0, kBandFrequency), g = bandParam(0, kBandGain), q = bandParam(0, kBandQ);
  EXPECT_EQ(frameCalls(), (std::vector<Call>{{true, f},
                                             {true, g},
                                             {false, f},
                                             {false, g},
                                             {true, q},
                                             {false, q},
                                             {true, f},
                                             {true, g},
                                             {false, f},
                                             {false, g}}));
}

TEST_F(GraphMouse, AFineDragMovesTheFrequencyATenthAsFastAboutWhereItBegan) {
  setBand(0, 2, 1, 0, 1000);
  redraw();
  const CPoint at = handle(0);
  const int32_t f = bandParam(0, kBandFrequency);
  // Runs one horizontal drag from a fresh 1000 Hz and returns the last frequency written.
  // Resetting the band first keeps the starting point valid for each run. With no frequency write
  // the result stays NAN, which fails the comparisons below.
  const auto frequencyAfter = [&](CButtonState buttons, CCoord dx) {
    setBand(0, 2, 1, 0, 1000);
    clear();
    kit->down(at.h, at.v, buttons);
    kit->move(at.h + dx, at.v, buttons);
    kit->up(at.h + dx, at.v, buttons);
    float last = NAN;
    for (const auto& [tag, value] : writes())
      if (tag == f) last = value;
    return last;
  };
  const int32_t fine = ModifierMasks::fine();
  // Fifty pixels with the fine modifier must equal five without it, to the left here and to the
  // right below, which gives the factor of ten in both directions.
  const float fineLeft = frequencyAfter(kLButton | fine, -50), plainLeft = frequencyAfter(kLButton, -5);
  EXPECT_NEAR(fineLeft, plainLeft, 1e-6);
  const float fineRight = frequencyAfter(kLButton | fine, 100), plainRight = frequencyAfter(kLButton, 10);
  EXPECT_NEAR(fineRight, plainRight, 1e-6);
  // The plain drag puts the frequency under the mouse.
  const double under = frequencyOfColumn(at.h + 10 - rect.left, graph->getZoom(), graph->getPlotWidth());
  EXPECT_NEAR(units(f), under, under * 0.005);
}

TEST_F(GraphMouse, RightClickActionsActOnTheSelectedAndHoveredBandsOnce) {
  setBand(3, 2, 1, 1, 300);
  setBand(5, 2, 1, -1, 3000);
  // Band 7 is neither hovered nor selected. It is here to show up as an extra write if an action
  // reached too far.
  setBand(7, 2, 1, 0.5f, 8000);
  redraw();
  const CPoint three = handle(3);
  const int32_t s3 = bandParam(3, kBandState), s5 = bandParam(5, kBandState);
  const float bypassed = fx.valueToNormalised(s3, 1), on = fx.valueToNormalised(s3, 2);

  // Bypass: the hovered band and the selected one, at the release.
  graph->setEditFlags(kRightClickBypass);
  graph->setSelectionMask(1u << 5);
  clear();
  kit->click(three.h, three.v, kRButton);
  // Only band 5 was selected; the press on band 3 adds it to the selection, and both are then
  // written once, lowest band first.
  EXPECT_EQ(writes(), (std::vector<std::pair<int32_t, float>>{{s3, bypassed}, {s5, bypassed}}));
  EXPECT_EQ(graph->getSelectionMask(), (1u << 3) | (1u << 5));

  // With Control the press toggles once (the Control-click path) and the release adds nothing.
  clear();
  kit->click(three.h, three.v, kRButton | kControl);
  // Both bands were bypassed by the click before, so a toggle turns them on. If the release acted
  // as well, there would be four writes here and the bands would end up bypassed again.
  EXPECT_EQ(writes(), (std::vector<std::pair<int32_t, float>>{{s3, on}, {s5, on}}));

  // Invert: 1 - v of the normalised gains.
  graph->setEditFlags(kRightClickInvert);
  // The gains have to be read before the click, as the fixture applies the inverted values at
  // once.
  const float g3 = fx.getParameter(bandParam(3, kBandGain)), g5 = fx.getParameter(bandParam(5, kBandGain));
  clear();
  kit->click(three.h, three.v, kRButton);
  EXPECT_EQ(writes(), (std::vector<std::pair<int32_t, float>>{{bandParam(3, kBandGain), 1 - g3},
                                                              {bandParam(5, kBandGain), 1 - g5}}));
  // A move that repeats the press (window systems send them around clicks) is no movement; a real one is.
  graph->setEditFlags(kRightClickBypass);
  redraw();
  // The inverted gain moved the handle to the plot's bottom edge: press just above it.
  const CPoint t(handle(3).h, handle(3).v - 2);
  clear();
  kit->play({testsupport::press(t.h, t.v, kRButton), testsupport::moveTo(t.h, t.v, kRButton),
             testsupport::release(t.h, t.v, kRButton)});
  EXPECT_EQ(writes(), (std::vector<std::pair<int32_t, float>>{{s3, bypassed}, {s5, bypassed}}));
  clear();
  kit->play({testsupport::press(t.h, t.v, kRButton), testsupport::moveTo(t.h + 1, t.v, kRButton),
             testsupport::release(t.h + 1, t.v, kRButton)});
  // One pixel is enough to make this a drag, so the release must not bypass. Band 5 is selected
  // but not dragged, which means any State write for it could only come from the right-click
  // action.
  for (const auto& [tag, value] : writes()) EXPECT_NE(tag, s5);
  // Disabled does nothing.
  graph->setEditFlags(0);
  clear();
  kit->click(t.h, t.v, kRButton);
  EXPECT_TRUE(writes().empty());
}

TEST_F(GraphMouse, APlainClickOnAHandleLeavesOnlyThatBandSelectedUnlessFine) {
  // Frequencies of 150, 1200 and 4050 Hz, so the click below reaches band 2 alone.
  for (int32_t b : {1, 2, 3}) setBand(b, 2, 1, 0, 150.0f * float(b * b * b));
  redraw();
  const CPoint two = handle(2);
  graph->setSelectionMask(0xEu);
  kit->click(two.h, two.v, kLButton | ModifierMasks::fine());
  EXPECT_EQ(graph->getSelectionMask(), 0xEu);
  EXPECT_TRUE(writes().empty());  // no movement, nothing written
  clear();
  kit->click(two.h, two.v);
  EXPECT_EQ(graph->getSelectionMask(), 1u << 2);
  const auto changes = kit->listener().changes();
  std::vector<std::pair<int32_t, float>> selection;
  // Selection changes are reported under tag 700 plus the band number, 700 to 731 for 32 bands.
  for (const auto& e : changes)
    if (e.tag >= 700 && e.tag < 732) selection.emplace_back(e.tag, e.value);
  // Every other band is told it is off, band 0 up.
  ASSERT_EQ(selection.size(), 31u);
  EXPECT_EQ(selection[0], (std::pair<int32_t, float>{700, 0.0f}));
  EXPECT_EQ(selection[1], (std::pair<int32_t, float>{701, 0.0f}));
  EXPECT_EQ(selection[2], (std::pair<int32_t, float>{703, 0.0f}));
}

TEST_F(GraphMouse, AClickOnEmptyPlotStartsAZeroSizeMarqueeShiftKeepsTheSelection) {
  for (int32_t b : {1, 2}) setBand(b, 2, 1, 0, 200.0f * float(b));
  redraw();
  const CPoint empty = plotPoint(8000, 2);
  graph->setSelectionMask(0x6u);
  kit->click(empty.h, empty.v, kLButton | kShift);
  EXPECT_EQ(graph->getSelectionMask(), 0x6u);
  kit->click(empty.h, empty.v);
  EXPECT_EQ(graph->getSelectionMask(), 0u);

  // A marquee drawn over band 2's handle selects it alone; Shift adds band 1 to it.
  const CPoint one = handle(1), two = handle(2);
  // Twelve pixels each way make a rectangle that covers one handle but does not reach the
  // neighbouring one.
  kit->drag(CPoint(two.h - 12, two.v - 12), CPoint(two.h + 12, two.v + 12));
  EXPECT_EQ(graph->getSelectionMask(), 0x4u);
  kit->drag(CPoint(one.h - 12, one.v - 12), CPoint(one.h + 12, one.v + 12), kLButton | kShift);
  EXPECT_EQ(graph->getSelectionMask(), 0x6u);
  EXPECT_TRUE(frameCalls().empty());
}

TEST_F(GraphMouse, AltClickOnEmptyPlotFreezesTheAnalyserAndOtherButtonsAreNotHandled) {
  const CPoint empty = plotPoint(8000, 2);
  EXPECT_EQ(kit->down(empty.h, empty.v, kLButton | kAlt), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  CPoint where = empty;
  // Called on the graph directly to see its own answer. The method takes the point by reference,
  // so it gets a copy it may change.
  EXPECT_EQ(graph->onMouseDown(where, kMButton), kMouseEventNotHandled);
  EXPECT_EQ(graph->onMouseDown(where, kShift), kMouseEventNotHandled);
}

TEST_F(GraphMouse, TheZoomBarShowsTheWholeRangeOnARightClickAndDragsItsHandles) {
  graph->setDisplayFlags(graphflags::kScrollbar);
  // The keyboard lives on the stack while the graph outlives this test body, so it has to be
  // detached at the end, or the graph would keep a pointer to a destroyed view.
  nKeyboard keyboard(CRect(0, 0, 100, 20), nullptr, kGUIKeyboard, nullptr, 700, 32, nullptr);
  graph->setKeyboard(&keyboard);
  graph->setZoom({100, 1000});
  redraw();
  const CCoord barY = rect.bottom - 5;
  EXPECT_EQ(kit->down(rect.left + 300, barY, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(graph->getZoom(), (ZoomRange{10, graph->getMaximumFrequency()}));

  // The low handle follows the mouse on the bar's scale; the bar between the handles pans.
  graph->setZoom({100, 1000});
  const double maximum = graph->getMaximumFrequency();
  const int32_t w = graph->getPlotWidth();
  const CCoord low = rect.left + CCoord(zoomBarXOfFrequency(100, maximum, w));
  const CCoord target = rect.left + CCoord(zoomBarXOfFrequency(50, maximum, w));
  kit->drag(CPoint(low, barY), CPoint(target, barY));
  // The drag ends on a pixel, so the expected edge is the frequency of that pixel, close to but
  // not exactly 50 Hz.
  EXPECT_NEAR(graph->getZoom().low, frequencyOfZoomBarX(target - rect.left, maximum, w), 1e-6);
  EXPECT_DOUBLE_EQ(graph->getZoom().high, 1000);
  const ZoomRange before = graph->getZoom();
  // The geometric mean lies between the two handles, away from both, so the press meets the bar
  // itself and pans. For 50 to 1000 Hz it is about 224 Hz.
  const CCoord middle =
      rect.left + CCoord(zoomBarXOfFrequency(std::sqrt(before.low * before.high), maximum, w));
  kit->drag(CPoint(middle, barY), CPoint(middle + 40, barY));
  // Panning shifts both edges by the same factor, so it is the ratio of high to low that stays
  // constant, not the difference in Hz.
  EXPECT_NEAR(graph->getZoom().high / graph->getZoom().low, before.high / before.low, 1e-9);
  EXPECT_GT(graph->getZoom().low, before.low);
  EXPECT_TRUE(frameCalls().empty());
  graph->setKeyboard(nullptr);
}

TEST_F(GraphMouse, AReleaseAfterAZoomBarDragClosesNoGestureItNeverOpened) {
  graph->setDisplayFlags(graphflags::kScrollbar);
  setBand(0, 2, 1, 0, 1000);
  redraw();
  const CPoint at = handle(0);
  kit->move(at.h, at.v, 0);
  // A band that is still hovered is the case that matters: the release must go by what the press
  // started, not by the hovered band, or it would close gestures that were never opened.
  graph->trackHover(at, 0);  // hovered, and kept hovered by the grace period
  ASSERT_EQ(graph->getHoverBand(), 0);
  const CCoord barY = rect.bottom - 5;
  const double maximum = graph->getMaximumFrequency();
  const CCoord high =
      rect.left + CCoord(zoomBarXOfFrequency(graph->getZoom().high, maximum, graph->getPlotWidth()));
  clear();
  kit->drag(CPoint(high, barY), CPoint(high - 60, barY));
  // Shows that the drag really moved the handle, since the check for no gestures would also pass
  // if the press had missed the bar.
  EXPECT_LT(graph->getZoom().high, maximum);
  EXPECT_TRUE(frameCalls().empty());
}

TEST_F(GraphMouse, HoverFadesThePanelOverEightIdlesAndHoldsTheBandForTheGracePeriod) {
  setBand(0, 2, 1, 0, 1000);
  redraw();
  // A reference to the fake clock, so assigning to it moves the time the graph sees. t keeps the
  // starting second.
  auto& clock = kit->services().wallClockSeconds;
  const int64_t t = clock;
  const CPoint at = handle(0);
  const CPoint away = plotPoint(12000, -2);
  graph->trackHover(at, 0);
  EXPECT_EQ(graph->getHoverBand(), 0);
  // While a band is hovered it counts as selected, with no click needed; the end of the hover
  // below takes that away again.
  EXPECT_TRUE(graph->isBandSelected(0));
  // The mouse leaves the panel: seven idles fade it, the eighth ends it.
  for (int i = 0; i < 7; ++i) graph->trackHover(away, 0);
  EXPECT_EQ(graph->getHoverBand(), 0);
  graph->trackHover(away, 0);
  // Panel gone, band still hovered for the grace period: at t and t + 1 it stays, at t + 2 it goes.
  for (int64_t now : {t, t + 1}) {
    clock = now;
    graph->trackHover(away, 0);
    EXPECT_EQ(graph->getHoverBand(), 0) << now - t;
    EXPECT_TRUE(graph->isBandSelected(0));
  }
  clock = t + 2;
  graph->trackHover(away, 0);
  EXPECT_EQ(graph->getHoverBand(), -1);
  EXPECT_FALSE(graph->isBandSelected(0));

  // A clock stepped back before t ends the grace period at once.
  clock = t;
  graph->trackHover(at, 0);
  ASSERT_EQ(graph->getHoverBand(), 0);
  for (int i = 0; i < 8; ++i) graph->trackHover(away, 0);
  // The eight idles ran at second t, so the elapsed time is now -1. Without a rule for negative
  // values the band would stay hovered until the clock caught up.
  clock = t - 1;
  graph->trackHover(away, 0);
  EXPECT_EQ(graph->getHoverBand(), -1);
}

TEST_F(GraphMouse, TheCursorHidesOnceAndComesBackWhereTheHandleWent) {
  setBand(0, 2, 1, 0, 1000);
  redraw();
  auto& services = kit->services();
  const CPoint at = handle(0);
  services.cursor = CPoint(400, 300);  // the screen
  double x0 = 0, y0 = 0;
  graph->getHandlePosition(0, x0, y0);
  // No release yet: the drag stays open so that the hidden cursor and the handle's new place can
  // be looked at first.
  kit->play({testsupport::press(at.h, at.v), testsupport::moveTo(at.h + 20, at.v - 10),
             testsupport::moveTo(at.h + 40, at.v - 20)});
  EXPECT_EQ(services.hides, 1);
  EXPECT_EQ(services.shows, 0);
  redraw();
  double x1 = 0, y1 = 0;
  graph->getHandlePosition(0, x1, y1);
  kit->up(at.h + 40, at.v - 20);
  EXPECT_EQ(services.hides, 1);
  EXPECT_EQ(services.shows, 1);
  // The cursor returns to its old screen position plus the handle's own movement, which need not
  // match the mouse's if a value is limited or rounded. A handle that moved 40 right and 20 up
  // puts the cursor at (440, 280).
  EXPECT_EQ(services.cursor, CPoint(CCoord(400 + (x1 - x0)), CCoord(300 + (y1 - y0))));
}

TEST_F(GraphMouse, AGraphTakenOutOfTheTreeMidDragClosesItsGesturesAndShowsTheCursor) {
  setBand(0, 2, 1, 0, 1000);
  redraw();
  const CPoint at = handle(0);
  kit->down(at.h, at.v);
  kit->move(at.h + 10, at.v + 10, kLButton);
  EXPECT_FALSE(kit->services().cursorVisible());
  // Holds an extra reference so the graph survives leaving the tree. forget() gives it back, and
  // the pointer is cleared because the view may be gone by then.
  graph->remember();
  kit->frame().removeView(graph);
  EXPECT_TRUE(kit->gesturesBalanced());
  EXPECT_TRUE(kit->services().cursorVisible());
  graph->forget();
  graph = nullptr;
}

TEST_F(GraphMouse, TheWheelOverAHandleEditsThatBandAndAPressEndsIt) {
  setBand(0, 2, 1, 0, 300);
  setBand(1, 2, 1, 0, 3000);
  redraw();
  const CPoint one = handle(1);
  // Three pixels beside the handle is still within its reach, so the wheel hovers band 1 and edits
  // its Q.
  EXPECT_TRUE(kit->wheel(one.h + 3, one.v, 1.0f));
  EXPECT_EQ(graph->getHoverBand(), 1);
  EXPECT_EQ(graph->getWheelParameter(), bandParam(1, kBandQ));
  // The wheel has no release to end its edit, so the gesture stays open after the turn. The next
  // press must close it before starting its own.
  EXPECT_TRUE(graph->isWheelEditOpen());
  kit->click(one.h, one.v);
  EXPECT_FALSE(graph->isWheelEditOpen());
}

TEST_F(GraphMouse, ATypeMenuChoiceWritesTypeThenSubtype) {
  COptionMenu* menu = graph->getTypeMenu();
  ASSERT_NE(menu, nullptr);
  const int32_t type = bandParam(6, kBandType);
  menu->setTag(type);
  // Only the values written matter here, so they are recorded without reaching the effect.
  applyWrites = false;
  menu->setValue(4);
  graph->valueChanged(menu);
  // Choosing a type also writes subtype 0, since Subtype is the parameter right after Type. The
  // two gestures follow one another and do not overlap.
  EXPECT_EQ(writes(), (std::vector<std::pair<int32_t, float>>{{type, 4.0f}, {type + 1, 0.0f}}));
  EXPECT_EQ(frameCalls(),
            (std::vector<Call>{{true, type}, {false, type}, {true, type + 1}, {false, type + 1}}));
  // A subtype submenu reports under its type's index, the item is the subtype.
  COptionMenu* submenu = nullptr;
  // Finds the first entry that has a submenu, so the test does not depend on which type that is;
  // the expected type index is read from the submenu's tag.
  for (int32_t i = 0; i < menu->getNbEntries() && submenu == nullptr; ++i) submenu = menu->getSubMenu(i);
  ASSERT_NE(submenu, nullptr);
  clear();
  submenu->setValue(1);
  graph->valueChanged(submenu);
  EXPECT_EQ(writes(),
            (std::vector<std::pair<int32_t, float>>{{type, float(submenu->getTag())}, {type + 1, 1.0f}}));
  EXPECT_EQ(graph->getTag(), kGUIEQGraph);
  // Another control, or a menu not tagged with a Type parameter, writes nothing.
  clear();
  graph->valueChanged(graph->getSubtypeMenu());
  menu->setTag(bandParam(6, kBandGain));
  graph->valueChanged(menu);
  EXPECT_TRUE(writes().empty());
}

TEST_F(GraphMouse, TheMarqueeIsOpaqueAtItsEdgesAndHalfOpaqueBetween) {
  graph->setDisplayFlags(3u << 1);  // no curves: only the grid under the marquee
  redraw();
  const CPoint a = plotPoint(300, 1), b(a.h + 40, a.v + 30);
  kit->down(a.h, a.v);
  kit->move(b.h, b.v, kLButton);
  redraw();
  // One colour channel is enough to tell the white marquee from the dark plot.
  const auto white = [&](CCoord x, CCoord y) { return int(kit->pixel(x, y) & 255); };
  // Top and bottom rows and both sides fully white; a row between at half opacity over the dark grid.
  EXPECT_EQ(white(a.h + 20, a.v - 1), 255);
  EXPECT_EQ(white(a.h + 20, b.v - 1), 255);
  EXPECT_EQ(white(a.h - 1, a.v + 15), 255);
  EXPECT_EQ(white(b.h, a.v + 15), 255);
  // White at half opacity over a dark background comes to about 128; the tolerance of 20 leaves
  // room for the grid's own brightness.
  EXPECT_NEAR(white(a.h + 20, a.v + 14), 128, 20);
  // Outside it, the background.
  EXPECT_LT(white(a.h + 20, a.v - 4), 100);
  EXPECT_LT(white(b.h + 4, a.v + 15), 100);
  kit->up(b.h, b.v);
  redraw();
  EXPECT_LT(white(a.h + 20, a.v - 1), 100);
}

TEST_F(GraphMouse, FarOffPointsAndAMoveDuringAMoveAreHandledQuietly) {
  setBand(0, 2, 1, 0, 1000);
  redraw();
  const CPoint at = handle(0);
  kit->down(at.h, at.v);
  for (CCoord far : {-1000000, 1000000}) kit->move(far, far, kLButton);
  kit->up(-1000000, 1000000);
  // A move arriving while one is applied is dropped.
  setBand(0, 2, 1, 0, 1000);
  redraw();
  clear();
  kit->down(at.h, at.v);
  int nested = 0;
  // Replaces the fixture's callback, so writes no longer reach the effect from here on. Only the
  // first write sends the nested move; without the counter, a move that was not dropped would call
  // back in here again and again.
  kit->listener().onChanged = [&](CControl*) {
    if (nested++ == 0) kit->move(at.h + 50, at.v, kLButton);
  };
  // Taken after the press, so that the difference counts the writes of the move and the release
  // alone.
  const std::size_t before = kit->listener().changes().size();
  kit->move(at.h + 10, at.v, kLButton);
  kit->up(at.h + 10, at.v);
  // H, V and the own tag of one move: the nested move wrote nothing.
  EXPECT_EQ(kit->listener().changes().size() - before, 3u);
  // A marquee dragged far away draws no more rows than the layer has.
  const CPoint empty = plotPoint(10000, -2);
  kit->down(empty.h, empty.v);
  kit->move(-50000, 90000, kLButton);
  redraw();
  kit->up(-50000, 90000);
}

}  // namespace
