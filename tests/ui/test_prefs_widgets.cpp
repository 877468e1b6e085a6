// The preference pages' shared pieces: scroll offset, thumb and pointer arithmetic, row and choice hits as
// tables, and the pixels of the scroll bar and of both states of a choice box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"
#include "support/KitHarness.h"
#include "ui/framework/PrefsWidgets.h"

using namespace VSTGUI;
using testsupport::opaque;

namespace {

TEST(PrefsScrollArithmetic, OffsetIsZeroUnlessTheContentIsTaller) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    int32_t content, page;
    float position;
    int32_t offset;
  } table[] = {
      {290, 345, 0.f, 0},    {290, 345, 1.f, 0},   {345, 345, 1.f, 0},   {600, 345, 0.f, 0},
      {600, 345, 0.5f, 127}, {600, 345, 1.f, 255}, {600, 345, 2.f, 255}, {600, 345, -1.f, 0},
      {600, 345, nan, 0},    {0, 0, 1.f, 0},
  };
  for (const auto& c : table)
    EXPECT_EQ(prefs::scrollOffset(c.content, c.page, c.position), c.offset)
        << c.content << " in " << c.page << " at " << c.position;
}

TEST(PrefsScrollArithmetic, ThumbShowsTheVisibleShare) {
  const struct {
    int32_t content, page;
    float position;
    int32_t top, length;
  } table[] = {
      // Content that fits: the thumb fills the 337-pixel track wherever the position is.
      {290, 345, 0.f, 4, 337},
      {290, 345, 0.5f, 4, 337},
      {290, 345, 1.f, 4, 337},
      {0, 345, 1.f, 4, 337},
      // Twice the page: half the track, travelling over the other half.
      {690, 345, 0.f, 4, 168},
      {690, 345, 0.5f, 88, 168},
      {690, 345, 1.f, 172, 168},
      // A page too low for a track.
      {600, 6, 1.f, 4, 0},
  };
  for (const auto& c : table) {
    const prefs::Thumb t = prefs::scrollThumb(c.content, c.page, c.position);
    EXPECT_EQ(t.top, c.top) << c.content << " at " << c.position;
    EXPECT_EQ(t.length, c.length) << c.content << " at " << c.position;
  }
}

TEST(PrefsScrollArithmetic, PointerPositionsAlongTheTrack) {
  float p = -5.f;
  ASSERT_TRUE(prefs::scrollPositionAt(4, 345, p));
  EXPECT_FLOAT_EQ(p, 0.f);
  ASSERT_TRUE(prefs::scrollPositionAt(341, 345, p));
  EXPECT_FLOAT_EQ(p, 1.f);
  ASSERT_TRUE(prefs::scrollPositionAt(0, 345, p));
  EXPECT_LT(p, 0.f);  // kept within 0..1 by the control, not here
  EXPECT_FALSE(prefs::scrollPositionAt(4, 8, p));
}

TEST(PrefsHits, RowsAreFoundByTheirTopsAndTheLastCovers) {
  const std::vector<int32_t> tops = {24, 46, 92, 114};
  const struct {
    int32_t y, row;
  } table[] = {{0, -1},  {23, -1}, {24, 0}, {45, 0},  {46, 1},  {67, 1},
               {68, -1}, {91, -1}, {92, 2}, {135, 3}, {136, -1}};
  for (const auto& c : table) EXPECT_EQ(prefs::rowAt(tops, c.y, 22), c.row) << c.y;
  // Overlapping rows: the last one counts.
  EXPECT_EQ(prefs::rowAt({0, 10}, 15, 22), 1);
  EXPECT_EQ(prefs::rowAt({}, 15, 22), -1);
}

TEST(PrefsHits, ChoiceBoxesEverySeventyPixelsFromOneFifty) {
  const struct {
    int32_t x, choices, choice;
  } table[] = {{100, 2, -1}, {149, 2, -1}, {150, 2, 0}, {219, 2, 0},  {220, 2, 1},  {289, 2, 1},
               {290, 2, -1}, {300, 3, 2},  {359, 3, 2}, {360, 3, -1}, {150, 0, -1}, {-500, 3, -1}};
  for (const auto& c : table)
    EXPECT_EQ(prefs::choiceAt(c.x, c.choices), c.choice) << c.x << " of " << c.choices;
}

// ---- pixels ---------------------------------------------------------------------------------------------

constexpr CColor kPanel = {40, 60, 80, 255};

// A control that draws one of the shared pieces over the frame's plain panel.
class Canvas : public CControl {
 public:
  using Draw = void (*)(CDrawContext*, const CRect&);
  Canvas(const CRect& r, Draw d) : CControl(r), draw_(d) { setTransparency(true); }
  void draw(CDrawContext* context) override {
    draw_(context, size);
    setDirty(false);
  }

 private:
  Draw draw_;
};

TEST(PrefsPixels, TheBarIsAFramedBlackTrackWithItsThumb) {
  testsupport::KitHarness kit(300, 200);
  kit.frame().setBackgroundColor(kPanel);
  kit.add(new Canvas(CRect(20, 10, 220, 110), [](CDrawContext* c, const CRect& r) {
    prefs::drawScrollBar(c, r, 400, 1.f);  // a quarter visible, at the bottom
  }));
  kit.pump();
  const uint32_t frame = opaque(0x3A3A3A), black = opaque(0), thumb = opaque(0x5785A6),
                 panel = opaque(0x283C50);
  // Track: x 207..219, framed; thumb x 211..215, 23 pixels long from 4 + 69.
  EXPECT_EQ(kit.pixel(206, 50), panel);
  EXPECT_EQ(kit.pixel(207, 50), frame);
  EXPECT_EQ(kit.pixel(219, 50), frame);
  EXPECT_EQ(kit.pixel(213, 10), frame);
  EXPECT_EQ(kit.pixel(213, 109), frame);
  EXPECT_EQ(kit.pixel(220, 50), panel);
  EXPECT_EQ(kit.pixel(210, 90), black);
  EXPECT_EQ(kit.pixel(211, 90), thumb);
  EXPECT_EQ(kit.pixel(215, 90), thumb);
  EXPECT_EQ(kit.pixel(216, 90), black);
  EXPECT_EQ(kit.pixel(213, 10 + 72), black);
  EXPECT_EQ(kit.pixel(213, 10 + 73), thumb);
  EXPECT_EQ(kit.pixel(213, 10 + 95), thumb);
  EXPECT_EQ(kit.pixel(213, 10 + 96), black);
}

TEST(PrefsPixels, ChoiceBoxesInBothStates) {
  testsupport::KitHarness kit(300, 100);
  kit.frame().setBackgroundColor(kPanel);
  kit.add(new Canvas(CRect(0, 0, 300, 100), [](CDrawContext* c, const CRect&) {
    prefs::drawChoiceBox(c, 10, 10, 60, "Mute", true);
    prefs::drawChoiceBox(c, 80, 10, 60, "Select", false);
    prefs::drawChoiceBox(c, 150, 10, 90, nullptr, false);
  }));
  kit.pump();
  kit.writePng("prefs-widgets/choice-boxes.png");
  // Filled from y + 2 to y + 20 (exclusive), framed one pixel inside.
  EXPECT_EQ(kit.pixel(10, 12), opaque(0));
  EXPECT_EQ(kit.pixel(69, 29), opaque(0));
  EXPECT_EQ(kit.pixel(11, 13), opaque(0xFFFFFF));
  EXPECT_EQ(kit.pixel(10, 11), opaque(0x283C50));
  EXPECT_EQ(kit.pixel(70, 20), opaque(0x283C50));
  EXPECT_EQ(kit.pixel(10, 30), opaque(0x283C50));
  // The unselected fill: grey at half opacity over the panel.
  const uint32_t half = kit.pixel(81, 13);
  for (int shift : {0, 8, 16}) {
    const int got = int((half >> shift) & 255), panel = int((0x283C50u >> shift) & 255);
    EXPECT_NEAR(got, (128 * 127 + panel * 128) / 255.0, 1.0) << shift;
  }
  EXPECT_EQ(kit.pixel(239, 29), opaque(0));  // a 90-pixel box
  EXPECT_EQ(kit.pixel(238, 28), half);       // no text
  // The selected box's text is red-brown ink; the other's is black; both centred on their boxes.
  int32_t redLeft = 1000, redRight = -1, darkLeft = 1000, darkRight = -1;
  for (CCoord y = 13; y < 29; ++y)
    for (CCoord x = 11; x < 139; ++x) {
      const uint32_t p = kit.pixel(x, y);
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if (x < 69 && r < 200 && r > g + 20) redLeft = std::min(redLeft, x), redRight = std::max(redRight, x);
      if (x > 81 && r < 40 && g < 40 && b < 40)
        darkLeft = std::min(darkLeft, x), darkRight = std::max(darkRight, x);
    }
  ASSERT_GE(redRight, redLeft);
  ASSERT_GE(darkRight, darkLeft);
  EXPECT_NEAR((redLeft + redRight) / 2.0, 40.0, 3.0);
  EXPECT_NEAR((darkLeft + darkRight) / 2.0, 110.0, 3.0);
}

TEST(PrefsControl, PointerAndWheelKeepTheScrollPositionInRange) {
  CControl page(CRect(10, 20, 410, 365));
  prefs::scrollToPointer(page, 20 + 4);
  EXPECT_FLOAT_EQ(page.getValue(), 0.f);
  prefs::scrollToPointer(page, 20 + 345 - 4);
  EXPECT_FLOAT_EQ(page.getValue(), 1.f);
  prefs::scrollToPointer(page, 0);
  EXPECT_FLOAT_EQ(page.getValue(), 0.f);
  prefs::scrollToPointer(page, 1000);
  EXPECT_FLOAT_EQ(page.getValue(), 1.f);
  page.setValue(0.5f);
  prefs::scrollByWheel(page, 1.f);
  EXPECT_FLOAT_EQ(page.getValue(), 0.4f);
  prefs::scrollByWheel(page, -3.f);
  EXPECT_FLOAT_EQ(page.getValue(), 0.7f);
  prefs::scrollByWheel(page, -10.f);
  EXPECT_FLOAT_EQ(page.getValue(), 1.f);
  prefs::scrollByWheel(page, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(page.getValue(), 0.f);
  // A page too low for a track keeps its position.
  CControl low(CRect(0, 0, 100, 8));
  low.setValue(0.3f);
  prefs::scrollToPointer(low, 5);
  EXPECT_FLOAT_EQ(low.getValue(), 0.3f);
}

}  // namespace
