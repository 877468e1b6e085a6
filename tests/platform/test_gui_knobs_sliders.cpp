// The kit's knobs and sliders: angle and handle arithmetic by tables; per control a table of mouse
// sequences (press, drag out and back, release, Shift, Control, other buttons, wheel) with the value, the
// listener's log and balanced gestures; the image an animated knob shows per value and where a slider's
// handle is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gui/CKnob.h"
#include "platform/gui/CSlider.h"
#include "platform/vst/AEffGUIEditor.h"
#include "platform/vst/AudioEffectX.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using namespace testsupport;

namespace {

// Fed to values and angles below, where it is expected to act like the minimum, 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A knob of 40 x 40 at (20, 120): centre (40, 140).
CKnob* makeKnob(CControlListener& l) {
  auto* k = new CKnob(CRect(20, 120, 60, 160), &l, 9, nullptr, nullptr);
  // The default differs from every starting value in the tables, so a Control press that resets to
  // it shows as a change, such as 0.8 to 0.25.
  k->setDefaultValue(0.25f);
  return k;
}

}  // namespace

// The travel is 270 degrees clockwise, from 225 at value 0 over 90 at the top to -45 at value 1,
// so value = (225 - degrees) / 270; 0 degrees gives 225 / 270. Whole turns are dropped: 585 is 225
// again. Angles in the gap below go to the nearer end: -80 gives 1, -100 gives 0, and -90, the
// exact middle, gives 0.
TEST(Knob, AnglesOfValuesAndValuesOfAngles) {
  EXPECT_DOUBLE_EQ(knobAngleOfValue(0.f), radians(225));
  EXPECT_DOUBLE_EQ(knobAngleOfValue(0.5f), radians(90));
  EXPECT_DOUBLE_EQ(knobAngleOfValue(1.f), radians(-45));
  EXPECT_DOUBLE_EQ(knobAngleOfValue(2.f), radians(-45));
  EXPECT_DOUBLE_EQ(knobAngleOfValue(kNaN), radians(225));
  struct Case {
    double degrees;
    float value;
  } cases[] = {{225, 0.f},         {90, 0.5f}, {-45, 1.f}, {0, 225.f / 270}, {180, 45.f / 270},
               {-180, 45.f / 270}, {585, 0.f}, {-80, 1.f}, {-100, 0.f},      {-90, 0.f}};
  for (const Case& c : cases) EXPECT_NEAR(knobValueOfAngle(radians(c.degrees)), c.value, 1e-6) << c.degrees;
  // An infinite angle cannot be brought into one turn, so it has to end in a defined value instead
  // of NaN.
  EXPECT_EQ(knobValueOfAngle(std::numeric_limits<double>::infinity()), 0.f);
}

// Each row gives a name, the starting value, the mouse steps, the final value and the listener's
// log. The full range takes 200 pixels of vertical travel, so 20 pixels are 0.1, and with Shift a
// tenth of that, 0.01. A wheel step of 1 is 0.1, in a gesture of its own; a step that cannot
// change the value opens none.
TEST(Knob, LinearMouseSequences) {
  // In the mid-drag row the three moves of 20 pixels add 0.1, 0.01 and 0.1, which gives 0.71:
  // switching Shift must not rescale the travel already made. In the out-of-range row 130 pixels
  // up would be 1.15 and is held at 1; the next move reports nothing because the value stays 1,
  // and returning to the press point gives 0.5 again, so the excess travel is not lost.
  checkSequences(
      {
          {"drag up 20",
           0.5f,
           {press(40, 140), moveTo(40, 120), release(40, 120)},
           0.6f,
           "begin 9 9=0.6 end 9"},
          {"drag down 40",
           0.5f,
           {press(40, 140), moveTo(40, 180), release(40, 180)},
           0.3f,
           "begin 9 9=0.3 end 9"},
          {"sideways does nothing",
           0.5f,
           {press(40, 140), moveTo(90, 140), release(90, 140)},
           0.5f,
           "begin 9 end 9"},
          {"fine",
           0.5f,
           {press(40, 140, kLButton | kShift), moveTo(40, 120, kLButton | kShift), release(40, 120)},
           0.51f,
           "begin 9 9=0.51 end 9"},
          {"fine mid-drag and back, no jumps",
           0.5f,
           {press(40, 140), moveTo(40, 120), moveTo(40, 100, kLButton | kShift), moveTo(40, 80),
            release(40, 80)},
           0.71f,
           "begin 9 9=0.6 9=0.61 9=0.71 end 9"},
          {"out of the range and back",
           0.5f,
           {press(40, 140), moveTo(40, 10), moveTo(40, 5), moveTo(40, 140), release(40, 140)},
           0.5f,
           "begin 9 9=1 9=0.5 end 9"},
          {"past the bottom",
           0.2f,
           {press(40, 140), moveTo(40, 290), release(40, 290)},
           0.f,
           "begin 9 9=0 end 9"},
          {"released far outside",
           0.5f,
           {press(40, 140), moveTo(190, 130), release(190, 130)},
           0.55f,
           "begin 9 9=0.55 end 9"},
          {"control resets",
           0.8f,
           {press(40, 140, kLButton | kControl), moveTo(40, 100), release(40, 100)},
           0.25f,
           "begin 9 9=0.25 end 9"},
          {"right button",
           0.5f,
           {press(40, 140, kRButton), moveTo(40, 100, kRButton), release(40, 100)},
           0.5f,
           ""},
          {"wheel",
           0.5f,
           {turn(40, 140, 1.f), turn(40, 140, -2.f)},
           0.4f,
           "begin 9 9=0.6 end 9 begin 9 9=0.4 end 9"},
          {"wheel at the top changes nothing", 1.f, {turn(40, 140, 1.f)}, 1.f, ""},
          {"wheel outside", 0.5f, {turn(100, 140, 1.f)}, 0.5f, ""},
          {"wheel while dragging is not delivered",
           0.5f,
           {press(40, 140), turn(40, 140, 1.f), release(40, 140)},
           0.5f,
           "begin 9 end 9"},
      },
      makeKnob);
}

// Here the press itself sets the value from its angle around the centre (40, 140). (40, 121) is
// straight up, so 0 jumps to 0.5; (59, 140) is at 0 degrees, 225 / 270 = 0.833333. (45, 159) and
// (35, 159) lie in the gap on either side of straight down and give 1 and 0.
TEST(Knob, CircularMouseSequences) {
  checkSequences(
      {
          {"press at the top", 0.f, {press(40, 121), release(40, 121)}, 0.5f, "begin 9 9=0.5 end 9"},
          {"round to the right",
           0.f,
           {press(40, 121), moveTo(59, 140), release(59, 140)},
           225.f / 270,
           "begin 9 9=0.5 9=0.833333 end 9"},
          {"into the gap snaps to the nearer end",
           0.f,
           {press(40, 121), moveTo(45, 159), moveTo(35, 159), release(35, 159)},
           0.f,
           "begin 9 9=0.5 9=1 9=0 end 9"},
      },
      makeKnob, 200, 300, kCircularMode);
}

// The press does not move the value here; the angle swept since then does. From the top to the
// right is 90 of 270 degrees, so 1/3 is added, with Shift a tenth of it, 1/30. The same sweep to
// the left takes 1/3 away, from 0.5 to 0.166667.
TEST(Knob, RelativeCircularMouseSequences) {
  checkSequences(
      {
          {"a quarter turn clockwise",
           0.f,
           {press(40, 121), moveTo(59, 140), release(59, 140)},
           1.f / 3,
           "begin 9 9=0.333333 end 9"},
          {"fine",
           0.f,
           {press(40, 121, kLButton | kShift), moveTo(59, 140, kLButton | kShift), release(59, 140)},
           1.f / 30,
           "begin 9 9=0.0333333 end 9"},
          {"counter-clockwise lowers",
           0.5f,
           {press(40, 121), moveTo(21, 140), release(21, 140)},
           0.5f - 1.f / 3,
           "begin 9 9=0.166667 end 9"},
      },
      makeKnob, 200, 300, kRelativCircularMode);
}

namespace {

// The host's answers play no part in these tests, which look at the knob's value alone.
std::intptr_t silentHost(EffectRecord*, std::int32_t, std::int32_t, std::intptr_t, void*, float) { return 0; }

class KnobEffect : public AudioEffectX {
 public:
  KnobEffect() : AudioEffectX(silentHost, 1, 2) {}
};

// An editor of the effect base with one knob of 40 x 40 at (30, 30) in a headless frame.
class KnobEditor : public AEffGUIEditor {
 public:
  explicit KnobEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
    rect.right = 100;
    rect.bottom = 100;
  }
  // Within a destructor the call resolves to this class's close, so the frame is gone before the
  // base part is destroyed.
  ~KnobEditor() override { close(); }
  bool open(void* parent) override {
    AEffGUIEditor::open(parent);
    // The frame is given this editor, which is how a knob inside it finds the current knob mode.
    frame = new CFrame(CRect(0, 0, 100, 100), parent, this);
    knob = new CKnob(CRect(30, 30, 70, 70), nullptr, 1, nullptr, nullptr);
    frame->addView(knob);
    return true;
  }
  void close() override {
    delete frame;
    // Clearing the pointer lets close run a second time, as it does when the destructor follows an
    // explicit close: deleting null does nothing.
    frame = nullptr;
    AEffGUIEditor::close();
  }
  CKnob* knob = nullptr;
};

}  // namespace

// The mode is changed between two gestures on one open knob, so it must be read at the time of the
// mouse input and not kept from when the knob was made.
TEST(Knob, FollowsTheEditorsKnobMode) {
  // knobMode is static and thus shared by all editors in the test program; it is put back at the
  // end so that other tests do not inherit a mode from here.
  const std::int32_t saved = AEffGUIEditor::knobMode;
  KnobEffect effect;
  auto* editor = new KnobEditor(&effect);
  editor->open(nullptr);
  HeadlessWindow* window = HeadlessWindow::of(editor->getFrame());
  editor->setKnobMode(kCircularMode);
  // The knob's centre is (50, 50), so this press is straight above it: 0.5 in circular mode.
  window->mouseDown(50, 31);
  window->mouseUp(50, 31);
  EXPECT_FLOAT_EQ(editor->knob->getValue(), 0.5f) << "circular: the angle of the press";
  editor->setKnobMode(kLinearMode);
  // A press off the centre leaves the value at 0.5 in linear mode; the 20 pixels up then add 0.1.
  window->mouseDown(60, 60);
  window->mouseMove(60, 40, kLButton);
  window->mouseUp(60, 40);
  EXPECT_FLOAT_EQ(editor->knob->getValue(), 0.6f) << "linear: 20 pixels up";
  AEffGUIEditor::knobMode = saved;
}

// The point lies 17 pixels from the centre (40, 140), which is the radius 20 less the inset of 3.
// At 0.5 that is straight up, (40, 123); at the ends 17 x cos 45 is about 12, giving (28, 152) and
// (52, 152). NaN is placed like 0.
TEST(Knob, HandlePointFollowsTheValue) {
  CKnob knob(CRect(20, 120, 60, 160), nullptr, 1, nullptr, nullptr);
  struct Case {
    float value;
    CPoint point;
  } cases[] = {{0.5f, {40, 123}}, {0.f, {28, 152}}, {1.f, {52, 152}}, {kNaN, {28, 152}}};
  for (const Case& c : cases) {
    knob.setValue(c.value);
    EXPECT_EQ(knob.handlePoint(), c.point) << c.value;
  }
}

TEST(Knob, DrawsTheHandleLineFromTheCentre) {
  KitHarness kit(100, 100);
  // An odd size of 41 puts the centre on pixel 20, so the line straight up runs through a known
  // column.
  auto* k = kit.add(new CKnob(CRect(0, 0, 41, 41), nullptr, 1, nullptr, nullptr));
  k->setValue(0.5f);
  kit.pump();
  EXPECT_EQ(kit.pixel(20, 10), opaque(0xFFFFFF)) << "white line straight up";
  EXPECT_EQ(kit.pixel(10, 20), opaque(0)) << "nothing to the left";
  k->setValue(1.f);
  kit.pump();
  // The second draw has to remove the old line. There is no background bitmap here, so the black
  // must come from the frame below the knob.
  EXPECT_EQ(kit.pixel(20, 10), opaque(0));
  EXPECT_EQ(kit.pixel(28, 28), opaque(0xFFFFFF)) << "lower right";
}

// The offset (0, 41) skips the first image of the strip, so the corner shows 0x203040 and not
// 0x101010. The handle's half size of 2 also comes off the radius: 20 - 3 - 2 = 15, so its centre
// is (20, 5) and it covers 18 to 22 across and 3 to 7 down. (23, 8) is the first pixel past its
// corner.
TEST(Knob, DrawsTheBackgroundFromItsOffsetAndTheHandleBitmapOnTheCircle) {
  KitHarness kit(100, 100);
  CBitmap* back = makeStripBitmap(41, 41, {0x101010, 0x203040});
  CBitmap* handle = makeStripBitmap(5, 5, {0xFFFFFF});
  auto* k = kit.add(new CKnob(CRect(0, 0, 41, 41), nullptr, 1, back, handle, CPoint(0, 41)));
  // The knob holds references of its own to both bitmaps, so the test gives up the ones it got
  // from creating them.
  back->forget();
  handle->forget();
  k->setValue(0.5f);
  kit.pump();
  EXPECT_EQ(kit.pixel(2, 2), opaque(0x203040)) << "background from the offset";
  EXPECT_EQ(k->handlePoint(), CPoint(20, 5)) << "radius 20 - inset 3 - half the handle";
  EXPECT_EQ(kit.pixel(18, 3), opaque(0xFFFFFF));
  EXPECT_EQ(kit.pixel(22, 7), opaque(0xFFFFFF));
  EXPECT_EQ(kit.pixel(23, 8), opaque(0x203040));
}

// The index comes from value x (images - 1): with five images 0.25 gives 1, and 0.6 gives 2.4 and
// so image 2, the third colour. Inverted, the index counts from the other end, so 0.25 shows image
// 3. NaN shows the first image.
TEST(AnimKnob, ImageChosenPerValue) {
  const std::vector<uint32_t> colours = {0x100000, 0x200000, 0x300000, 0x400000, 0x500000};
  struct Case {
    float value;
    bool inverse;
    uint32_t colour;
  } cases[] = {{0.f, false, 0x100000},  {0.25f, false, 0x200000}, {0.5f, false, 0x300000},
               {0.6f, false, 0x300000}, {1.f, false, 0x500000},   {kNaN, false, 0x100000},
               {0.f, true, 0x500000},   {0.25f, true, 0x400000},  {1.f, true, 0x100000}};
  for (const Case& c : cases) {
    KitHarness kit(40, 30);
    CBitmap* strip = makeStripBitmap(30, 20, colours);
    auto* k = kit.add(new CAnimKnob(CRect(0, 0, 30, 20), nullptr, 1, strip));
    strip->forget();
    // The count was not passed in; it follows from the strip's height of 100 and the control's
    // height of 20.
    EXPECT_EQ(k->getNumSubPixmaps(), 5);
    EXPECT_EQ(k->getHeightOfOneImage(), 20);
    k->setInverseBitmap(c.inverse);
    k->setValue(c.value);
    kit.pump();
    EXPECT_EQ(kit.pixel(0, 0), opaque(c.colour)) << c.value << (c.inverse ? " inverted" : "");
    // Checking the opposite corner as well shows that the whole control is filled from one image
    // and the copy does not start a few rows off.
    EXPECT_EQ(kit.pixel(29, 19), opaque(c.colour)) << c.value << (c.inverse ? " inverted" : "");
  }
}

// Four ways to have no usable image: a count of 0, an image height of 0, a control height of 0
// from which no count can be worked out, and no strip at all. In each the count or height would
// otherwise serve as a divisor or a source row.
TEST(AnimKnob, BadGeometryDrawsNothingAndStillDrags) {
  KitHarness kit(100, 60);
  CBitmap* strip = makeStripBitmap(30, 20, {0xFF0000, 0x00FF00});
  auto* none = kit.add(new CAnimKnob(CRect(0, 0, 30, 20), &kit.listener(), 1, 0, 20, strip));
  auto* flat = kit.add(new CAnimKnob(CRect(40, 0, 70, 20), &kit.listener(), 2, 2, 0, strip));
  auto* zero = kit.add(new CAnimKnob(CRect(0, 30, 30, 30), &kit.listener(), 3, strip));  // rectangle height 0
  auto* bare = kit.add(new CAnimKnob(CRect(40, 30, 70, 50), &kit.listener(), 4, nullptr));
  strip->forget();
  EXPECT_EQ(zero->getNumSubPixmaps(), 0);
  EXPECT_EQ(bare->getNumSubPixmaps(), 0);
  // The maximum asks for the last image, where a wrong count would reach furthest into the strip.
  for (CAnimKnob* k : {none, flat, zero, bare}) k->setValue(1.f);
  kit.pump();
  // The knob of height 0 has no pixel of its own to look at, so three points cover the other
  // three.
  for (const CPoint& p : {CPoint(5, 5), CPoint(45, 5), CPoint(45, 35)})
    EXPECT_EQ(kit.pixel(p.h, p.v), opaque(0));
  // The knob without a strip still follows the mouse: 20 pixels down from 1 gives 0.9.
  kit.drag(CPoint(50, 40), CPoint(50, 60), kLButton, 1);
  EXPECT_EQ(kit.listener().summary(), "begin 4 4=0.9 end 4");
  EXPECT_TRUE(kit.gesturesBalanced());
}

// ---- sliders ------------------------------------------------------------------------------------------

namespace {

// Horizontal: (10, 10)-(110, 30), handle 10 x 20, range 90: the handle's left edge at 10 + 90 t.
// Vertical: (10, 40)-(30, 140), handle 20 x 10, range 90: the handle's top at 40 + 90 (1 - t).
constexpr uint32_t kTrack = 0x303030, kKnobColour = 0xC08040;

// The range of 90 is the track's 100 less the handle's 10, so at value 1 the handle ends exactly
// at the slider's right edge. The tables wrap this function in a lambda because a default argument
// is not available through a function pointer.
CSlider* makeHorizontal(CControlListener& l, bool freeClick = true) {
  CBitmap* handle = makeStripBitmap(10, 20, {kKnobColour});
  CBitmap* back = makeStripBitmap(100, 20, {kTrack});
  auto* s = new CHorizontalSlider(CRect(10, 10, 110, 30), &l, 3, CPoint(0, 0), 90, handle, back);
  handle->forget();
  back->forget();
  s->setFreeClick(freeClick);
  return s;
}

// Handle and track have different colours so that the drawing test can tell from one pixel which
// of them it hit.
CSlider* makeVertical(CControlListener& l) {
  CBitmap* handle = makeStripBitmap(20, 10, {kKnobColour});
  CBitmap* back = makeStripBitmap(20, 100, {kTrack});
  auto* s = new CVerticalSlider(CRect(10, 40, 30, 140), &l, 4, CPoint(0, 0), 90, handle, back);
  handle->forget();
  back->forget();
  return s;
}

}  // namespace

// Positions are cut to whole pixels: 0.333 x 90 = 29.97, so the left edge is 39. Vertical sliders
// run upwards, with 0 at the bottom, and the reversed flag swaps the ends. The handle's offset is
// added on top: 10 + 3 + 45 = 58. Values beyond the range and NaN end up at the ends of the
// travel.
TEST(Slider, HandlePlacesAndValuesOfPlaces) {
  SliderGeometry h;
  h.size = CRect(10, 10, 110, 30);
  h.range = 90;
  h.handleWidth = 10;
  h.handleHeight = 20;
  // The later geometries start as copies of this one, so each differs just in the fields set after
  // it.
  SliderGeometry v = h;
  v.size = CRect(10, 40, 30, 140);
  v.vertical = true;
  v.handleWidth = 20;
  v.handleHeight = 10;
  SliderGeometry hr = h;
  hr.reversed = true;
  SliderGeometry off = h;
  off.offsetHandle = CPoint(3, 4);
  struct Case {
    const char* what;
    const SliderGeometry* g;
    float t;
    CRect rect;
  } cases[] = {
      {"left end", &h, 0.f, {10, 10, 20, 30}},
      {"middle", &h, 0.5f, {55, 10, 65, 30}},
      {"truncated", &h, 0.333f, {39, 10, 49, 30}},
      {"right end", &h, 1.f, {100, 10, 110, 30}},
      {"clamped", &h, 7.f, {100, 10, 110, 30}},
      {"NaN", &h, kNaN, {10, 10, 20, 30}},
      {"vertical 0 at the bottom", &v, 0.f, {10, 130, 30, 140}},
      {"vertical top", &v, 1.f, {10, 40, 30, 50}},
      {"vertical 0.5", &v, 0.5f, {10, 85, 30, 95}},
      {"reversed", &hr, 0.f, {100, 10, 110, 30}},
      {"offset", &off, 0.5f, {58, 14, 68, 34}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sliderHandleRect(*c.g, c.t), c.rect) << c.what;
    // The way back from place to value is tried where it can succeed: 7 and NaN were clamped, and
    // the cut position 39 gives 29 / 90 = 0.322, not 0.333. The fallback of -1 is no expected
    // value, so taking that path by mistake would show.
    if (c.t >= 0 && c.t <= 1 && c.t == c.t && std::string(c.what) != "truncated") {
      EXPECT_FLOAT_EQ(sliderValueAt(*c.g, c.rect.getTopLeft(), -1.f), c.t) << c.what;
    }
  }
  // With no travel a place says nothing about a value, so the fallback passed in comes back
  // unchanged.
  SliderGeometry flat = h;
  flat.range = 0;
  EXPECT_EQ(sliderValueAt(flat, CPoint(50, 10), 0.25f), 0.25f) << "no travel: no division";
}

// A free click puts the handle's middle under the pointer: 60 - 5 = 55 for its left edge, and 45 /
// 90 = 0.5. A press on the handle keeps the grabbed point instead: pressed 2 pixels in at 12 and
// moved to 57, the left edge is again 55. With Shift a press never jumps, and the travel counts a
// tenth: 90 pixels give 0.1.
TEST(Slider, HorizontalMouseSequences) {
  // In the mid-drag row Shift adds 0.1 over 90 pixels, from 0.5 to 0.6. Letting go of Shift at the
  // same place reports nothing, and 9 plain pixels then add 0.1 from there. In the out-and-back
  // row the move to 15 is silent because the value is already 0.
  checkSequences(
      {
          {"free click centres the handle",
           0.f,
           {press(60, 20), release(60, 20)},
           0.5f,
           "begin 3 3=0.5 end 3"},
          {"grab keeps its point",
           0.f,
           {press(12, 20), moveTo(57, 20), release(57, 20)},
           0.5f,
           "begin 3 3=0.5 end 3"},
          {"out and back",
           0.f,
           {press(15, 20), moveTo(300, 20), moveTo(-50, 25), moveTo(15, 5), release(15, 5)},
           0.f,
           "begin 3 3=1 3=0 end 3"},
          {"fine",
           0.5f,
           {press(60, 20, kLButton | kShift), moveTo(150, 20, kLButton | kShift), release(150, 20)},
           0.6f,
           "begin 3 3=0.6 end 3"},
          {"fine press off the handle does not jump",
           0.f,
           {press(60, 20, kLButton | kShift), release(60, 20)},
           0.f,
           "begin 3 end 3"},
          {"fine mid-drag, no jumps",
           0.f,
           {press(15, 20), moveTo(60, 20), moveTo(150, 20, kLButton | kShift), moveTo(150, 20),
            moveTo(159, 20), release(159, 20)},
           0.7f,
           "begin 3 3=0.5 3=0.6 3=0.7 end 3"},
          {"control resets",
           0.9f,
           {press(60, 20, kLButton | kControl), release(60, 20)},
           0.5f,
           "begin 3 3=0.5 end 3"},
          {"right button", 0.f, {press(60, 20, kRButton), release(60, 20, kRButton)}, 0.f, ""},
          {"alt is no different",
           0.f,
           {press(60, 20, kLButton | kAlt), release(60, 20)},
           0.5f,
           "begin 3 3=0.5 end 3"},
          {"wheel",
           0.f,
           {turn(60, 20, 1.f), turn(60, 20, 1.f)},
           0.2f,
           "begin 3 3=0.1 end 3 begin 3 3=0.2 end 3"},
          {"wheel below the bottom", 0.f, {turn(60, 20, -1.f)}, 0.f, ""},
      },
      [](CControlListener& l) { return makeHorizontal(l); });
}

// At value 0 the handle covers x 10 to 19. A press at 19 drags it, 45 pixels to 0.5; a press at 20
// is already off it and opens no gesture, so the moves that follow are ignored.
TEST(Slider, WithoutFreeClickOnlyTheHandleDrags) {
  checkSequences(
      {
          {"off the handle: nothing", 0.f, {press(60, 20), moveTo(80, 20), release(80, 20)}, 0.f, ""},
          {"on the handle",
           0.f,
           {press(19, 20), moveTo(64, 20), release(64, 20)},
           0.5f,
           "begin 3 3=0.5 end 3"},
          {"handle's right edge is outside it",
           0.f,
           {press(20, 20), moveTo(65, 20), release(65, 20)},
           0.f,
           ""},
      },
      [](CControlListener& l) { return makeHorizontal(l, false); });
}

// Moving up raises the value: 45 pixels from y 135 to 90 give 0.5, and with Shift 90 pixels give
// 0.1. Going 135 pixels up stops at 1, and returning to the press point brings back 0, since the
// grabbed point is kept while the pointer is outside.
TEST(Slider, VerticalMouseSequences) {
  checkSequences(
      {
          {"free click", 0.f, {press(20, 90), release(20, 90)}, 0.5f, "begin 4 4=0.5 end 4"},
          {"drag the handle up",
           0.f,
           {press(20, 135), moveTo(20, 90), release(20, 90)},
           0.5f,
           "begin 4 4=0.5 end 4"},
          {"fine up",
           0.f,
           {press(20, 135, kLButton | kShift), moveTo(20, 45, kLButton | kShift), release(20, 45)},
           0.1f,
           "begin 4 4=0.1 end 4"},
          {"sideways does nothing",
           0.f,
           {press(20, 135), moveTo(150, 135), release(150, 135)},
           0.f,
           "begin 4 end 4"},
          {"above the top and back",
           0.f,
           {press(20, 135), moveTo(20, 0), moveTo(20, 135), release(20, 135)},
           0.f,
           "begin 4 4=1 4=0 end 4"},
      },
      makeVertical);
}

// The pixels just inside and just outside the handle are compared, so a shift by one pixel in
// either direction shows up. NaN is drawn where 0 is.
TEST(Slider, HandleDrawnWhereTheValuePutsIt) {
  struct Case {
    float value;
    CCoord hx, vy;  // horizontal handle's left, vertical handle's top
  } cases[] = {{0.f, 10, 130}, {0.5f, 55, 85}, {1.f, 100, 40}, {kNaN, 10, 130}};
  for (const Case& c : cases) {
    KitHarness kit(200, 300);
    CSlider* h = kit.add(makeHorizontal(kit.listener()));
    CSlider* v = kit.add(makeVertical(kit.listener()));
    h->setValue(c.value);
    v->setValue(c.value);
    kit.pump();
    EXPECT_EQ(kit.pixel(c.hx, 15), opaque(kKnobColour)) << c.value;
    EXPECT_EQ(kit.pixel(c.hx + 9, 29), opaque(kKnobColour)) << c.value;
    // At value 1 the pixel right of the handle is x 110, already outside the slider, so it shows
    // the frame's black and not the track.
    EXPECT_EQ(kit.pixel(c.hx + 10, 15), c.hx + 10 < 110 ? opaque(kTrack) : opaque(0)) << c.value;
    // At value 0 there is no track left of the handle to look at; the check on vy below leaves out
    // the top of the vertical slider at value 1 for the same reason.
    if (c.hx > 10) {
      EXPECT_EQ(kit.pixel(c.hx - 1, 15), opaque(kTrack)) << c.value;
    }
    EXPECT_EQ(kit.pixel(15, c.vy), opaque(kKnobColour)) << c.value;
    EXPECT_EQ(kit.pixel(29, c.vy + 9), opaque(kKnobColour)) << c.value;
    if (c.vy > 40) {
      EXPECT_EQ(kit.pixel(15, c.vy - 1), opaque(kTrack)) << c.value;
    }
  }
}

TEST(Slider, BothFormsAndDirectionBits) {
  // This constructor takes the handle's least and greatest positions in the parent's coordinates
  // and turns them into an offset and a range: 10 - 10 = 0 and 100 - 10 = 90.
  CSlider byPositions(CRect(10, 10, 110, 30), nullptr, 1, 10, 100, nullptr, nullptr, CPoint(0, 0),
                      kHorizontal);
  EXPECT_EQ(byPositions.getOffsetHandle(), CPoint(0, 0));
  EXPECT_EQ(byPositions.getRangeHandle(), 90);
  // Positions 45 and 125 in a slider that starts at y 40 give an offset of 5 and a range of 80.
  // The style passed in asks for horizontal and carries an extra bit, to show that the direction
  // is replaced and the rest kept.
  CVerticalSlider vertical(CRect(0, 40, 20, 140), nullptr, 1, 45, 125, nullptr, nullptr, CPoint(0, 0),
                           kHorizontal | 64);
  EXPECT_EQ(vertical.getOffsetHandle(), CPoint(0, 5));
  EXPECT_EQ(vertical.getRangeHandle(), 80);
  EXPECT_TRUE(vertical.geometry().vertical) << "the class's own direction wins over the layout's style";
  vertical.setValue(0.f);
  EXPECT_EQ(vertical.handleRect().top, 125) << "value 0 at the maximum position";
  vertical.setValue(1.f);
  EXPECT_EQ(vertical.handleRect().top, 45) << "the maximum at the minimum position";
  EXPECT_EQ(vertical.getStyle() & 64, 64) << "other bits are kept";
  CHorizontalSlider horizontal(CRect(0, 0, 100, 20), nullptr, 1, CPoint(0, 0), 90, nullptr, nullptr,
                               CPoint(0, 0), kVertical);
  EXPECT_FALSE(horizontal.geometry().vertical);
  // kTop turns the vertical travel round, so 0 is at the top and not at the bottom.
  CSlider topDown(CRect(0, 0, 20, 100), nullptr, 1, CPoint(0, 0), 90, nullptr, nullptr, CPoint(0, 0),
                  kVertical | kTop);
  topDown.setValue(0.f);
  EXPECT_EQ(topDown.handleRect().top, 0);
  EXPECT_TRUE(topDown.isTypeOf("CSlider"));
  // The copy is made through the virtual newCopy, so it must be of the derived class and not a
  // plain CSlider. The caller owns it and releases it with forget.
  CView* copy = horizontal.newCopy();
  EXPECT_NE(dynamic_cast<CHorizontalSlider*>(copy), nullptr);
  copy->forget();
}

// With a range of 0 neither a plain nor a fine drag can move the value, yet each press still opens
// a gesture and each release closes it.
TEST(Slider, NoTravelAndNoHandleNeverDivideByZero) {
  KitHarness kit(200, 100);
  auto* flat =
      kit.add(new CSlider(CRect(10, 10, 110, 30), &kit.listener(), 1, CPoint(0, 0), 0, nullptr, nullptr));
  flat->setValue(0.3f);
  kit.drag(CPoint(20, 20), CPoint(90, 20));
  kit.drag(CPoint(20, 20), CPoint(90, 20), kLButton | kShift);
  // Exact equality is meant: the value must be left alone, not worked out again to something
  // close.
  EXPECT_EQ(flat->getValue(), 0.3f);
  EXPECT_EQ(kit.listener().summary(), "begin 1 end 1 begin 1 end 1");
  EXPECT_TRUE(kit.gesturesBalanced());
  // Drawing must also get through without a handle, a background or any travel.
  kit.pump();
}

// The test drops its own reference to the handle and then the originals, so at the checks the
// copies' references are what keeps the bitmap alive. A copy that took over the pointer without a
// reference would read a destroyed bitmap here.
TEST(KnobsAndSliders, CopiesHoldTheirOwnHandleReferences) {
  CBitmap* handle = makeStripBitmap(6, 6, {0xFFFFFF});
  auto* knob = new CKnob(CRect(0, 0, 40, 40), nullptr, 1, nullptr, handle);
  auto* slider = new CSlider(CRect(0, 0, 100, 20), nullptr, 2, CPoint(0, 0), 90, handle, nullptr);
  auto* anim = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 3, 4, 20, nullptr);
  anim->setInverseBitmap(true);
  handle->forget();
  CView* copies[] = {knob->newCopy(), slider->newCopy(), anim->newCopy()};
  knob->forget();
  slider->forget();
  anim->forget();
  EXPECT_EQ(dynamic_cast<CKnob*>(copies[0])->getHandleBitmap()->getWidth(), 6);
  EXPECT_EQ(dynamic_cast<CSlider*>(copies[1])->getHandle()->getWidth(), 6);
  EXPECT_EQ(dynamic_cast<CSlider*>(copies[1])->getRangeHandle(), 90);
  auto* animCopy = dynamic_cast<CAnimKnob*>(copies[2]);
  ASSERT_NE(animCopy, nullptr);
  EXPECT_TRUE(animCopy->getInverseBitmap());
  // There is no strip to work the count out from, so the 4 must have been copied from the
  // original.
  EXPECT_EQ(animCopy->getNumSubPixmaps(), 4);
  // The type check also answers for base classes, so an animated knob counts as a CKnob.
  EXPECT_TRUE(animCopy->isTypeOf("CKnob"));
  for (CView* c : copies) c->forget();
}

// A wheel step in mid-drag moves the value away from where the pointer would put it. The drag must
// go on from the new value; otherwise the next move would take the step back.
TEST(KnobsAndSliders, WheelDuringADragIsKeptByTheRestOfTheDrag) {
  // The kit's frame holds the wheel back during a drag; a frame that delivers it calls the view directly.
  KitHarness kit(200, 300);
  CKnob* knob = makeKnob(kit.listener());
  CSlider* slider = makeHorizontal(kit.listener());
  kit.add(knob);
  kit.add(slider);
  knob->setValue(0.5f);
  kit.down(40, 140);
  kit.move(40, 120, kLButton);                    // 0.6
  knob->onWheel(CPoint(40, 120), 1.f, kLButton);  // 0.7
  // Measured from the press alone, 40 pixels would give 0.7 and lose the wheel's 0.1.
  kit.move(40, 100, kLButton);                    // 20 more pixels: 0.8
  kit.up(40, 100);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.8f);

  kit.down(15, 20);                                // on the handle at 10..19, grabbed 5 pixels in
  kit.move(60, 20, kLButton);                      // 0.5
  slider->onWheel(CPoint(60, 20), 1.f, kLButton);  // 0.6: the handle moves to 64
  // The left edge goes from 64 to 73, and 63 / 90 = 0.7. With the old grip of 5 pixels it would
  // land on 64 and stay at 0.6.
  kit.move(69, 20, kLButton);                      // 9 more pixels: 0.7
  kit.up(69, 20);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.7f);
  EXPECT_TRUE(kit.gesturesBalanced());
  // The wheel's gesture is nested in the drag's, so begin appears twice for one tag before the
  // first end. The balance check compares counts and accepts this.
  EXPECT_EQ(kit.listener().summary(),
            "begin 9 9=0.6 begin 9 9=0.7 end 9 9=0.8 end 9 begin 3 3=0.5 begin 3 3=0.6 end 3 3=0.7 end 3");
}
