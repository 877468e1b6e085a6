// The piano keyboard: its key arithmetic against an independent equal-tempered formula, mounted alone in
// the kit harness over a real effect (markers, hover box, semitone drags, adding bands, pixels), linked
// to the response graph's zoom, and under the real editor, where the host sees the drag's gesture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/TextDrawing.h"
#include "ui/framework/VGEditor.h"
#include "ui/views/EQGraph.h"
#include "ui/views/Keyboard.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

// The pitch of MIDI note n, written out independently of the code under test.
double equalTempered(int32_t n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

// ---- Key arithmetic

TEST(KeyLayout, LowestAndHighestNotesOfARangeAndTheRangesItRefuses) {
  const struct {
    double low, high;
    int32_t lowest, highest;
  } table[] = {{10, 22050, 3, 137}, {440, 880, 69, 81}, {20, 20000, 15, 136}, {10, 24000, 3, 139}};
  for (const auto& row : table) {
    KeyLayout k;
    ASSERT_TRUE(layOutKeys(k, row.low, row.high, 700, 40)) << row.low;
    EXPECT_EQ(k.lowestNote, row.lowest) << row.low << ".." << row.high;
    EXPECT_EQ(k.highestNote, row.highest) << row.low << ".." << row.high;
  }
  KeyLayout kept;
  ASSERT_TRUE(layOutKeys(kept, 10, 22050, 700, 40));
  const double refused[][2] = {{NAN, 1000}, {10, INFINITY}, {0, 100},   {-5, 100},
                               {100, 150},  {100, 100},     {1000, 10}, {10, NAN}};
  for (const auto& range : refused) {
    KeyLayout k = kept;
    EXPECT_FALSE(layOutKeys(k, range[0], range[1], 700, 40)) << range[0] << ".." << range[1];
    EXPECT_EQ(k.x0, kept.x0);
    EXPECT_EQ(k.pixelsPerLog, kept.pixelsPerLog);
  }
}

TEST(KeyLayout, PitchesAndNearestNotesMatchTheEqualTemperedFormulaOverTheWholeKeyboard) {
  for (int32_t n = 3; n <= 137; ++n) {
    const double f = equalTempered(n);
    EXPECT_NEAR(notePitch(n) / f, 1.0, 1e-12) << n;
    EXPECT_EQ(nearestNote(f), n);
    EXPECT_EQ(nearestNote(f * std::pow(2.0, 0.49 / 12)), n);
    EXPECT_EQ(nearestNote(f * std::pow(2.0, -0.49 / 12)), n);
    EXPECT_EQ(nearestNote(f * std::pow(2.0, 0.51 / 12)), n + 1);
  }
  // Nothing that is not a frequency gives a note outside an int.
  for (double f : {0.0, -1.0, double(NAN), double(INFINITY), 1e-300, 1e300}) {
    const int32_t n = nearestNote(f);
    EXPECT_GE(n, -1000);
    EXPECT_LE(n, 1100);
  }
}

TEST(KeyLayout, SevenEqualWhiteKeysPerOctaveWithEveryCCentredOnItsPitch) {
  for (int32_t width : {300, 700, 1300}) {
    KeyLayout k;
    ASSERT_TRUE(layOutKeys(k, 10, 22050, width, 40));
    const double P = width / std::log(22050.0 / 10.0);
    EXPECT_NEAR(k.pixelsPerLog, P, 1e-9);
    EXPECT_NEAR(k.whiteWidth, std::log(2.0) / 7 * P, 1e-9);
    EXPECT_NEAR(k.semitoneWidth, std::log(2.0) / 12 * P, 1e-9);
    for (int32_t c = 12; c <= 132; c += 12) {
      SCOPED_TRACE(testing::Message() << "octave from note " << c << " over " << width);
      // The C key's centre is where its pitch lies on the logarithmic axis.
      EXPECT_NEAR(keyCentre(k, c), P * std::log(equalTempered(c) / 10.0), 1e-7);
      // Key edges in order: C left, C right, D, E right = F left, F right, G, A, B right = next C left.
      const double edges[] = {keyReference(k, c),
                              keyReference(k, c) + k.whiteWidth,
                              keyReference(k, c + 2),
                              keyReference(k, c + 4),
                              keyReference(k, c + 5) + k.whiteWidth,
                              keyReference(k, c + 7),
                              keyReference(k, c + 9),
                              keyReference(k, c + 11)};
      for (int32_t i = 1; i < 8; ++i) EXPECT_NEAR(edges[i] - edges[i - 1], k.whiteWidth, 1e-7) << i;
      EXPECT_NEAR(keyReference(k, c + 4), keyReference(k, c + 5), 1e-7);
      EXPECT_NEAR(keyReference(k, c + 12), keyReference(k, c + 11), 1e-7);
      // Black keys sit on the boundary after C, D, F, G and A.
      const int32_t blacks[][2] = {{1, 0}, {3, 2}, {6, 5}, {8, 7}, {10, 9}};
      for (const auto& b : blacks) {
        const double rightOfWhite =
            keyReference(k, c + b[1]) + (keyKindOf(c + b[1]) == 0 ? k.whiteWidth : 0.0);
        EXPECT_NEAR(keyReference(k, c + b[0]), rightOfWhite, 1e-7) << b[0];
        EXPECT_EQ(markerRow(k, c + b[0]), 10.0);
      }
      EXPECT_EQ(markerRow(k, c + 9), 30.0);
    }
  }
}

// ---- Mounted alone

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit = &harness.viewFrame(rect.right + 10, rect.bottom + 30);
    keyboard = kit->add(new nKeyboard(rect, &kit->listener(), kGUIKeyboard, &fx, 700, 32, getBitmap(101)));
    keyboard->setRange(10, 22050);
  }
  // A band in use at `hz` (in use: the shift in force included).
  void setBand(int32_t band, int32_t state, double hz) {
    fx.setParameter(bandParam(band, kBandState),
                    fx.valueToNormalised(bandParam(band, kBandState), float(state)));
    fx.setParameter(bandParam(band, kBandFrequency),
                    fx.valueToNormalised(bandParam(band, kBandFrequency), float(hz)));
  }
  // The marker in frame coordinates (the keyboard sits in the frame itself).
  CPoint marker(int32_t band) {
    double x = 0, y = 0;
    keyboard->getMarkerPosition(band, x, y);
    return CPoint(CCoord(std::lround(rect.left + x)), CCoord(std::lround(rect.top + y)));
  }
  // Band values the listener hears go into the effect, as the editor would apply them.
  void applyChanges() {
    kit->listener().onChanged = [this](CControl* c) {
      if (c->getTag() >= 0 && c->getTag() < kNumParams) fx.setParameter(c->getTag(), c->getValue());
    };
  }
  void redraw() {
    keyboard->setDirty(true);
    kit->frame().invalid();
    kit->pump();
  }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  const CRect rect{10, 10, 710, 50};
  KitHarness* kit = nullptr;
  nKeyboard* keyboard = nullptr;
};

TEST_F(KeyboardTest, MarkersSitOnTheNearestKeyWhiteKeysLowAndBlackKeysHigh) {
  const KeyLayout& k = keyboard->getLayout();
  EXPECT_EQ(k.lowestNote, 3);
  EXPECT_EQ(k.highestNote, 137);
  setBand(0, 2, 445.0);
  setBand(1, 2, 466.0);
  double x = 0, y = 0;
  keyboard->getMarkerPosition(0, x, y);
  EXPECT_NEAR(x, keyReference(k, 69) - k.whiteWidth / 2, 1e-9);  // A, a white key with a black key each side
  EXPECT_EQ(y, rect.height() - 10);
  keyboard->getMarkerPosition(1, x, y);
  EXPECT_NEAR(x, keyReference(k, 70), 1e-9);
  EXPECT_EQ(y, 10);
  // Found within 10 px (squared distance under 100), the nearer of two; nothing further away.
  EXPECT_EQ(keyboard->findBandAt(marker(0), 100), 0);
  EXPECT_EQ(keyboard->findBandAt(marker(1), 100), 1);
  EXPECT_EQ(keyboard->findBandAt(CPoint(marker(0).h, marker(0).v + 11), 100), -1);
  // State 0 bands are never found.
  setBand(0, 0, 445.0);
  EXPECT_EQ(keyboard->findBandAt(marker(0), 100), -1);
}

TEST_F(KeyboardTest, DraggingAWhiteKeyRightMovesBySemitonesInOneGestureOnTheFrequencyAndTheBoxFollows) {
  applyChanges();
  setBand(3, 2, 440.0);
  const int32_t p = bandParam(3, kBandFrequency);
  const CPoint from = marker(3);
  const double W = keyboard->getLayout().whiteWidth;
  kit->down(from.h, from.v);
  EXPECT_EQ(keyboard->getGrabbedParameter(), p);
  kit->move(from.h + CCoord(std::lround(W)), from.v, kLButton);
  // A seventh of an octave is 1.71 semitones: the band lands on B, two semitones up.
  EXPECT_NEAR(fx.normalisedToValue(p, fx.getParameter(p)), equalTempered(71), 1e-2);
  EXPECT_EQ(keyboard->getHoverBand(), 3);
  // The box follows at the redraw the move asks for.
  kit->pump();
  CEQText* box = keyboard->getValueBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->getTag(), p);
  EXPECT_EQ(box->getValue(), fx.getParameter(p));
  double mx = 0, my = 0;
  keyboard->getMarkerPosition(3, mx, my);
  EXPECT_EQ(box->getViewSize(), CRect(rect.left + int32_t(mx + 10), rect.top + int32_t(my - 5),
                                      rect.left + int32_t(mx + 10) + 40, rect.top + int32_t(my - 5) + 17));
  kit->up(from.h + CCoord(std::lround(W)), from.v);

  // One gesture, on the Frequency parameter only, with every value in between under that tag.
  const std::string begin = "begin " + std::to_string(p), end = "end " + std::to_string(p);
  const std::string log = kit->listener().summary();
  EXPECT_EQ(log.find(begin), 0u) << log;
  EXPECT_EQ(log.rfind(end), log.size() - end.size()) << log;
  EXPECT_EQ(log.find("begin", 1), std::string::npos) << log;
  for (const auto& change : kit->listener().changes()) EXPECT_EQ(change.tag, p);
  ASSERT_NE(kit->editor(), nullptr);
  EXPECT_EQ(kit->editor()->calls, (std::vector<testsupport::RecordingEditor::Call>{{true, p}, {false, p}}));
  EXPECT_EQ(keyboard->getTag(), kGUIKeyboard);

  // The grab ended at the release: a later left drag that starts away from every marker edits nothing.
  kit->listener().clear();
  kit->editor()->calls.clear();
  EXPECT_EQ(keyboard->getGrabbedParameter(), 0);
  kit->down(rect.left + 5, rect.top + 20);
  kit->move(rect.left + 300, rect.top + 20, kLButton);
  kit->up(rect.left + 300, rect.top + 20);
  EXPECT_TRUE(kit->listener().changes().empty()) << kit->listener().summary();
  EXPECT_TRUE(kit->editor()->calls.empty());
  EXPECT_TRUE(kit->gesturesBalanced());
}

TEST_F(KeyboardTest, AGrabWithoutMovementUnderAShiftLeavesTheFrequencyAlone) {
  for (float shift : {150.0f, 63.0f, 100.0f}) {
    SCOPED_TRACE(shift);
    fx.setParameter(kFShift, fx.valueToNormalised(kFShift, shift));
    setBand(0, 2, equalTempered(64));
    const int32_t p = bandParam(0, kBandFrequency);
    const float before = fx.getParameter(p);
    kit->listener().clear();
    const CPoint at = marker(0);
    kit->down(at.h, at.v);
    kit->up(at.h, at.v);
    const auto changes = kit->listener().changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].tag, p);
    EXPECT_NEAR(changes[0].value, before, 1e-6);
  }
}

TEST_F(KeyboardTest, ADoubleClickOrControlClickAddsAPeakAtTheNearerKeysExactPitch) {
  setBand(0, 2, 1000.0);
  const KeyLayout& k = keyboard->getLayout();
  const struct {
    const char* what;
    double x;  // keyboard pixels
    CButtonState buttons;
    int32_t note;
  } table[] = {
      {"nearer A than A#", keyCentre(k, 57) + 0.2 * k.whiteWidth, kLButton | kDoubleClick, 57},
      {"nearer A# than A", keyCentre(k, 57) + 0.35 * k.whiteWidth, kLButton | kDoubleClick, 58},
      {"Control-click on a C", keyCentre(k, 72) - 0.1 * k.whiteWidth, kLButton | kControl, 72},
      {"low end", keyCentre(k, 5), kLButton | kControl, 5},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    kit->listener().clear();
    EXPECT_EQ(kit->down(rect.left + CCoord(std::lround(row.x)), rect.top + 20, row.buttons),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The lowest free band is 1; nothing writes it here, so every row adds band 1 again.
    const int32_t b = bandParam(1, 0);
    std::vector<std::pair<int32_t, float>> heard;
    for (const auto& c : kit->listener().changes()) heard.emplace_back(c.tag, c.value);
    const std::vector<std::pair<int32_t, float>> expected = {
        {b + kBandGroups, -1.0f},
        {b + kBandType, 0.0f},
        {b + kBandSubtype, 0.0f},
        {b + kBandGain, fx.valueToNormalised(b + kBandGain, 0.0f)},
        {b + kBandFrequency, fx.valueToNormalised(b + kBandFrequency, float(equalTempered(row.note)))},
        {b + kBandQ, fx.valueToNormalised(b + kBandQ, 0.707f)},
        {b + kBandShift, fx.getParameterDefault(b + kBandShift)},
        {b + kBandSlope, fx.getParameterDefault(b + kBandSlope)},
        {b + kBandPhase, 1.0f},
        {kGUIReloadFreqDefault, 1.0f},
        {b + kBandState, 1.0f}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(keyboard->getTag(), kGUIKeyboard);
    EXPECT_EQ(keyboard->getGrabbedParameter(), 0);
  }
  // Without the left button the keyboard leaves the click alone.
  EXPECT_EQ(kit->down(rect.left + 100, rect.top + 20, kRButton | kDoubleClick), kMouseEventNotHandled);
}

TEST_F(KeyboardTest, BandsAreDrawnInTheirMutedColourLargerWhenSelectedAndHalfAsStrongWhenBypassed) {
  harness.viewHooks()->colours[0] = 0x0000FF;
  harness.viewHooks()->colours[1] = 0x0000FF;
  harness.viewHooks()->colours[2] = 0x0000FF;
  redraw();
  // The background is 187 in every byte.
  EXPECT_EQ(kit->pixel(rect.left + 2, rect.top + 25), 0xBBBBBBBBu);
  const std::vector<uint32_t> empty = kit->pixels(rect);
  const auto changed = [&](const std::vector<uint32_t>& now) {
    int32_t n = 0;
    for (std::size_t i = 0; i < now.size(); ++i) n += now[i] != empty[i];
    return n;
  };
  const int32_t muted = mutedColour(0x0000FF);
  const int32_t red = muted & 0xFF;
  const auto redOf = [&](CPoint at) { return int32_t((kit->pixel(at.h, at.v) >> 16) & 0xFF); };

  setBand(0, 2, 440.0);
  redraw();
  EXPECT_NEAR(redOf(marker(0)), red, 6);
  const int32_t plain = changed(kit->pixels(rect));
  keyboard->setSelectionMask(1u);
  redraw();
  const int32_t selected = changed(kit->pixels(rect));
  EXPECT_GT(selected, plain * 3 / 2) << plain << " pixels unselected";

  keyboard->setSelectionMask(0);
  setBand(0, 0, 440.0);
  setBand(1, 1, 440.0);
  redraw();
  const double strength = double(redOf(marker(1)) - 187) / (red - 187);
  EXPECT_GT(strength, 0.3);
  EXPECT_LT(strength, 0.85);

  // A band that is off is not drawn at all.
  setBand(1, 0, 440.0);
  setBand(2, 0, 2000.0);
  redraw();
  EXPECT_EQ(changed(kit->pixels(rect)), 0);
}

TEST_F(KeyboardTest, SelectionMessagesAndBadInput) {
  keyboard->selectBand(5, true);
  keyboard->selectBand(32, true);
  keyboard->selectBand(-1, true);
  EXPECT_EQ(kit->listener().summary(), "705=1");
  EXPECT_TRUE(keyboard->isBandSelected(5));
  EXPECT_FALSE(keyboard->isBandSelected(32));
  EXPECT_FALSE(keyboard->isBandSelected(-1));
  EXPECT_EQ(keyboard->getSelectionMask(), 1u << 5);
  EXPECT_EQ(keyboard->getTag(), kGUIKeyboard);

  // A range that is not finite or narrower than an octave keeps the last layout.
  keyboard->setRange(100, 6400);
  const double x0 = keyboard->getLayout().x0;
  for (const auto& range : {std::pair{double(NAN), 100.0}, {100.0, double(INFINITY)}, {1000.0, 1500.0}, {0.0, 50.0}}) {
    keyboard->setRange(range.first, range.second);
    EXPECT_EQ(keyboard->getRangeLow(), 100.0);
    EXPECT_EQ(keyboard->getLayout().x0, x0);
  }

  // A zero-sized keyboard has no bitmaps, draws nothing and takes no drag.
  setBand(0, 2, 440.0);
  keyboard->setViewSize(CRect(rect.left, rect.top, rect.left, rect.top));
  EXPECT_EQ(keyboard->getCanvas(), nullptr);
  EXPECT_FALSE(keyboard->getValueBox()->isVisible());
  redraw();
  kit->listener().clear();
  CPoint at(rect.left, rect.top);
  keyboard->onMouseDown(at, kLButton);
  keyboard->onMouseMoved(at, kLButton);
  keyboard->onMouseUp(at, kLButton);
  EXPECT_TRUE(kit->listener().events.empty());

  // A copy has the range, selection and layout and bitmaps of its own.
  keyboard->setViewSize(rect);
  auto* copy = static_cast<nKeyboard*>(keyboard->newCopy());
  EXPECT_EQ(copy->getRangeLow(), 100.0);
  EXPECT_EQ(copy->getSelectionMask(), 1u << 5);
  EXPECT_EQ(copy->getLayout().x0, keyboard->getLayout().x0);
  EXPECT_NE(copy->getCanvas(), keyboard->getCanvas());
  EXPECT_NE(copy->getValueBox(), keyboard->getValueBox());
  copy->forget();
}

TEST(KeyboardUnderTheGraph, AWheelZoomRelaysTheKeysOnTheGraphsAxis) {
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness& kit = harness.viewFrame(640, 300);
  const CRect graphRect(10, 10, 610, 229), keysRect(10, 229, 610, 269);
  auto* graph =
      kit.add(new EQGraph(graphRect, kGUIEQGraph, &kit.listener(), &fx, getBitmap(101), getBitmap(102)));
  auto* keyboard =
      kit.add(new nKeyboard(keysRect, &kit.listener(), kGUIKeyboard, &fx, 700, 32, getBitmap(101)));
  graph->setKeyboard(keyboard);
  kit.pump();
  for (float distance : {2.0f, 3.0f, -1.0f}) {
    kit.wheel(200, 100, distance);
    const ZoomRange zoom = graph->getZoom();
    SCOPED_TRACE(testing::Message() << zoom.low << ".." << zoom.high);
    ASSERT_LT(zoom.high / zoom.low, 2205.0 * 0.99);
    EXPECT_EQ(keyboard->getRangeLow(), zoom.low);
    EXPECT_EQ(keyboard->getRangeHigh(), zoom.high);
    const KeyLayout& k = keyboard->getLayout();
    const double P = keysRect.width() / std::log(zoom.high / zoom.low);
    // Every C in view is centred on the graph's column of its pitch.
    for (int32_t c = (k.lowestNote / 12 + 1) * 12; c <= k.highestNote; c += 12)
      EXPECT_NEAR(keyCentre(k, c), columnOfFrequency(equalTempered(c), zoom, keysRect.width()), 1e-6) << c;
    EXPECT_NEAR(k.whiteWidth, std::log(2.0) / 7 * P, 1e-9);
  }
}

// ---- Under the real editor: what the host sees of a drag

TEST(KeyboardInTheEditor, OneBeginAndEndOnTheBandsFrequencyPerDragAndNoneOnTheKeyboardsTag) {
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  Plug& fx = harness.addEffect();
  ASSERT_TRUE(harness.open());
  VGEditor* editor = harness.vgEditor();
  ASSERT_NE(editor, nullptr);
  const CRect rect(0, 0, 600, 40);
  auto* keyboard = harness.addView(new nKeyboard(rect, editor, kGUIKeyboard, &fx, 700, 32, getBitmap(101)));
  keyboard->setRange(10, 22050);
  const int32_t p = bandParam(2, kBandFrequency);
  fx.setParameter(bandParam(2, kBandState), 1.0f);
  fx.setParameter(p, fx.valueToNormalised(p, 440.0f));
  harness.pump(50);

  for (int drag = 0; drag < 2; ++drag) {
    SCOPED_TRACE(drag);
    double x = 0, y = 0;
    keyboard->getMarkerPosition(2, x, y);
    const CCoord mx = CCoord(std::lround(x)), my = CCoord(std::lround(y));
    harness.host().calls.clear();
    harness.kit().down(mx, my);
    harness.kit().move(mx + 30, my, kLButton);
    harness.kit().move(mx + 60, my, kLButton);
    harness.kit().up(mx + 60, my);
    // After the release a left move edits nothing.
    harness.kit().move(mx + 200, my, kLButton);
    const auto edits = harness.host().edits();
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front(), std::make_pair(int32_t(kHostBeginEdit), p));
    EXPECT_EQ(edits.back(), std::make_pair(int32_t(kHostEndEdit), p));
    int begins = 0;
    for (const auto& e : edits) {
      EXPECT_EQ(e.second, p);
      begins += e.first == kHostBeginEdit;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(harness.gesturesBalanced());
  }
  // Two drags of 60 px up: the band went up by whole semitones.
  const double f = fx.normalisedToValue(p, fx.getParameter(p));
  const double semitones = 12.0 * std::log2(f / 440.0);
  EXPECT_GT(semitones, 1.0);
  EXPECT_NEAR(semitones, std::round(semitones), 1e-3);
}

}  // namespace
