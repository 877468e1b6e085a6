// The kit's switches: the band under the pointer, per switch a table of mouse sequences with the value,
// the listener's log and balanced gestures, the image each value shows and bad geometry.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/gui/CSwitches.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using namespace testsupport;

namespace {

// Not a number compares false with every number, so a plain range check lets it through; the image
// table uses it to pin down that such a value shows the first image.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Four distinct colours, so the colour of one pixel tells which image was drawn; image i belongs
// to the value i / 3.
const std::vector<uint32_t> kColours = {0x400000, 0x004000, 0x000040, 0x404040};

// Four positions: vertical at (10, 10)-(30, 90), rows of 20; horizontal at (10, 100)-(90, 120), columns
// of 20.
CVerticalSwitch* makeVertical(CControlListener& l) {
  // An image is as large as the whole switch, 20 x 80, and the four are stacked into 320 rows. The
  // 80 passed to the constructor is therefore the step from one image to the next, not the height
  // of a row under the pointer, which is 80 / 4 = 20.
  CBitmap* strip = makeStripBitmap(20, 80, kColours);
  auto* s = new CVerticalSwitch(CRect(10, 10, 30, 90), &l, 6, 4, 80, 4, strip);
  // The switch holds its own reference to the strip, so the one from creation is given up here and
  // the bitmap goes when the switch does.
  strip->forget();
  return s;
}

CHorizontalSwitch* makeHorizontal(CControlListener& l) {
  // The last argument lays the images side by side, which makes the strip 320 x 20; the step of 80
  // then counts columns.
  CBitmap* strip = makeStripBitmap(80, 20, kColours, false);
  auto* s = new CHorizontalSwitch(CRect(10, 100, 90, 120), &l, 7, 4, 80, 4, strip);
  strip->forget();
  return s;
}

// A rocker of 60 x 20 at (10, 10): left half (10..39) down, right half up.
CRockerSwitch* makeRocker(CControlListener& l) {
  // One image per state in the order of the values: 0 shows red, the rest value 0.5 green and 1
  // blue.
  CBitmap* strip = makeStripBitmap(60, 20, {0xFF0000, 0x00FF00, 0x0000FF});
  auto* r = new CRockerSwitch(CRect(10, 10, 70, 30), &l, 8, strip);
  strip->forget();
  return r;
}

}  // namespace

// The band is (coordinate - start) * positions / length, rounded down and held to 0..positions -
// 1. With start 10, length 80 and 4 positions, 29 gives 0.95 and so 0, 30 gives exactly 1, and 90
// gives 4, which is cut to 3. No positions or no length yields -1 instead of a division by zero.
// More positions than pixels, 7 over 3, still ends at the last index, 6.
TEST(Switch, PositionUnderThePointer) {
  struct Case {
    CCoord coordinate, start, length;
    int32_t positions, expected;
  } cases[] = {{10, 10, 80, 4, 0},  {29, 10, 80, 4, 0},   {30, 10, 80, 4, 1},  {89, 10, 80, 4, 3},
               {90, 10, 80, 4, 3},  {-500, 10, 80, 4, 0}, {500, 10, 80, 4, 3}, {50, 10, 80, 1, 0},
               {50, 10, 80, 0, -1}, {50, 10, 0, 4, -1},   {50, 10, 3, 7, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(switchPositionAt(c.coordinate, c.start, c.length, c.positions), c.expected)
        << c.coordinate << " over " << c.positions;
}

// A row becomes the value row / 3: y = 55 is (55 - 10) / 20 = 2.25, row 2, value 0.666667. The log
// holds a value when the row differs from the current one, so a press on the row already set
// leaves just the begin and end of the gesture. The x coordinate plays no part once the switch is
// held, as the move to x = 150 shows.
TEST(Switch, VerticalMouseSequences) {
  checkSequences(
      {
          {"press a row", 0.f, {press(20, 55), release(20, 55)}, 2.f / 3, "begin 6 6=0.666667 end 6"},
          {"drag across rows",
           0.f,
           {press(20, 15), moveTo(20, 35), moveTo(20, 85), release(20, 85)},
           1.f,
           "begin 6 6=0.333333 6=1 end 6"},
          {"out above and below is clamped",
           1.f / 3,
           {press(20, 35), moveTo(150, -40), moveTo(20, 300), release(20, 300)},
           1.f,
           "begin 6 6=0 6=1 end 6"},
          {"same row reports nothing",
           1.f / 3,
           {press(20, 35), moveTo(25, 45), release(25, 45)},
           1.f / 3,
           "begin 6 end 6"},
          {"right button", 0.f, {press(20, 55, kRButton), release(20, 55, kRButton)}, 0.f, ""},
          {"wheel", 0.f, {turn(20, 55, 1.f)}, 0.f, ""},
      },
      makeVertical, 200, 200);
}

// The same rule along x: 75 is column 3 and gives 1, 12 is column 0, and 55 is column 2 and gives
// 0.666667. Shift held with the left button changes nothing.
TEST(Switch, HorizontalMouseSequences) {
  checkSequences(
      {
          {"press a column", 0.f, {press(75, 110), release(75, 110)}, 1.f, "begin 7 7=1 end 7"},
          {"drag left and back",
           1.f,
           {press(75, 110), moveTo(12, 110), moveTo(55, 110), release(55, 110)},
           2.f / 3,
           "begin 7 7=0 7=0.666667 end 7"},
          {"with modifiers",
           0.f,
           {press(35, 110, kLButton | kShift), release(35, 110)},
           1.f / 3,
           "begin 7 7=0.333333 end 7"},
      },
      makeHorizontal, 200, 200);
}

// Unlike the switches above, a rocker does not clamp a pointer that leaves it: at (65, 50), below
// the rectangle, it returns to 0.5 while still held, and it tips again when the pointer comes
// back. The return to rest on release is reported before the gesture ends, so the listener sees it
// as part of the same edit.
TEST(RockerSwitch, MouseSequencesSpringBackToRest) {
  checkSequences(
      {
          {"down", 0.5f, {press(15, 20), release(15, 20)}, 0.5f, "begin 8 8=0 8=0.5 end 8"},
          {"up", 0.5f, {press(65, 20), release(65, 20)}, 0.5f, "begin 8 8=1 8=0.5 end 8"},
          {"across and out",
           0.5f,
           {press(15, 20), moveTo(65, 20), moveTo(65, 50), moveTo(15, 20), release(150, 150)},
           0.5f,
           "begin 8 8=0 8=1 8=0.5 8=0 8=0.5 end 8"},
          {"right button", 0.5f, {press(15, 20, kRButton)}, 0.5f, ""},
      },
      makeRocker, 200, 200);
}

// The middle of the 60 rows is y = 40, so 15 lies in the upper half and gives 1, and 60 in the
// lower half gives 0. The rest value is there from construction, and a rocker without a bitmap
// still answers the mouse.
TEST(RockerSwitch, VerticalTopRaisesAndRestIsTheMiddle) {
  KitHarness kit(100, 100);
  auto* r = kit.add(
      new CRockerSwitch(CRect(10, 10, 30, 70), &kit.listener(), 8, 20, nullptr, CPoint(0, 0), kVertical));
  EXPECT_EQ(r->getValue(), 0.5f);
  kit.down(20, 15);
  EXPECT_EQ(r->getValue(), 1.f);
  kit.move(20, 60, kLButton);
  EXPECT_EQ(r->getValue(), 0.f);
  kit.up(20, 60);
  EXPECT_EQ(r->getValue(), 0.5f);
  EXPECT_TRUE(kit.gesturesBalanced());
}

// 0.5 lies between the steps 1/3 and 2/3 and has to show the third image. Values outside 0..1 show
// the nearest end, so no image beyond the strip is read.
TEST(Switches, ImageChosenPerValue) {
  struct Case {
    float value;
    uint32_t colour;
  } cases[] = {{0.f, kColours[0]}, {1.f / 3, kColours[1]}, {0.5f, kColours[2]}, {2.f / 3, kColours[2]},
               {1.f, kColours[3]}, {kNaN, kColours[0]},    {-1.f, kColours[0]}, {5.f, kColours[3]}};
  for (const Case& c : cases) {
    KitHarness kit(200, 200);
    CControl* v = kit.add(makeVertical(kit.listener()));
    CControl* h = kit.add(makeHorizontal(kit.listener()));
    v->setValue(c.value);
    h->setValue(c.value);
    kit.pump();
    EXPECT_EQ(kit.pixel(10, 10), opaque(c.colour)) << c.value;
    // Right and bottom edges are exclusive, so (29, 89) is the last pixel of the vertical switch;
    // together with (10, 10) it shows that one image fills the whole rectangle.
    EXPECT_EQ(kit.pixel(29, 89), opaque(c.colour)) << c.value;
    EXPECT_EQ(kit.pixel(10, 100), opaque(c.colour)) << c.value;
    EXPECT_EQ(kit.pixel(89, 119), opaque(c.colour)) << c.value;
  }
  struct Rocker {
    float value;
    uint32_t colour;
  } rockers[] = {{0.f, 0xFF0000}, {0.5f, 0x00FF00}, {1.f, 0x0000FF}};
  for (const Rocker& c : rockers) {
    KitHarness kit(100, 40);
    CControl* r = kit.add(makeRocker(kit.listener()));
    r->setValue(c.value);
    kit.pump();
    EXPECT_EQ(kit.pixel(40, 20), opaque(c.colour)) << c.value;
  }
}

// The count is the bitmap's extent divided by the rectangle's along the same axis: 125 / 25 = 5
// rows of images, 90 / 30 = 3 columns. For the horizontal switch getHeightOfOneImage returns the
// width, 30.
TEST(Switches, BuiltFromTheRectangleCountTheBackgroundsImages) {
  CBitmap* tall = makeStripBitmap(20, 25, {1, 2, 3, 4, 5});  // 125 rows
  CVerticalSwitch v(CRect(0, 0, 20, 25), nullptr, 1, tall);
  EXPECT_EQ(v.getNumSubPixmaps(), 5);
  EXPECT_EQ(v.getNumPositions(), 5);
  EXPECT_EQ(v.getHeightOfOneImage(), 25);
  CBitmap* wide = makeStripBitmap(30, 10, {1, 2, 3}, false);
  CHorizontalSwitch h(CRect(0, 0, 30, 10), nullptr, 1, wide);
  EXPECT_EQ(h.getNumSubPixmaps(), 3);
  EXPECT_EQ(h.getNumPositions(), 3);
  EXPECT_EQ(h.getHeightOfOneImage(), 30);
  // A rectangle without height cannot divide the bitmap, and a missing bitmap has nothing to
  // count; both end with 0 positions.
  CVerticalSwitch flat(CRect(0, 0, 20, 0), nullptr, 1, tall);
  EXPECT_EQ(flat.getNumPositions(), 0);
  CHorizontalSwitch bare(CRect(0, 0, 30, 10), nullptr, 1, nullptr);
  EXPECT_EQ(bare.getNumPositions(), 0);
  tall->forget();
  wide->forget();
  EXPECT_TRUE(v.isTypeOf("CVerticalSwitch"));
  EXPECT_TRUE(h.isTypeOf("CHorizontalSwitch"));
  EXPECT_FALSE(h.isTypeOf("CVerticalSwitch"));
}

// Positions and images are independent. Without positions a click opens no gesture, yet the image
// is drawn; without images a click still works: y = 30 of 40 with 2 positions is row 1, value 1. A
// single position opens a gesture but has no other value to go to, so none is reported.
TEST(Switches, NoPositionsOrImagesNeitherDrawNorChange) {
  KitHarness kit(100, 100);
  CBitmap* strip = makeStripBitmap(20, 20, {0xFF0000, 0x00FF00});
  auto* none = kit.add(new CVerticalSwitch(CRect(0, 0, 20, 40), &kit.listener(), 1, 2, 20, 0, strip));
  auto* blank = kit.add(new CVerticalSwitch(CRect(30, 0, 50, 40), &kit.listener(), 2, 0, 20, 2, strip));
  auto* one = kit.add(new CHorizontalSwitch(CRect(60, 0, 80, 20), &kit.listener(), 3, 2, 0, 1, strip));
  strip->forget();
  kit.click(10, 30);
  kit.click(40, 30);
  kit.click(70, 10);
  EXPECT_EQ(none->getValue(), 0.f);
  EXPECT_EQ(blank->getValue(), 1.f);
  EXPECT_EQ(one->getValue(), 0.f);
  EXPECT_EQ(kit.listener().summary(), "begin 2 2=1 end 2 begin 3 end 3");
  EXPECT_TRUE(kit.gesturesBalanced());
  kit.pump();
  EXPECT_EQ(kit.pixel(40, 10), opaque(0)) << "no images";
  EXPECT_EQ(kit.pixel(70, 10), opaque(0)) << "image size 0";
  EXPECT_EQ(kit.pixel(10, 10), opaque(0xFF0000)) << "no positions still draws its image";
}
