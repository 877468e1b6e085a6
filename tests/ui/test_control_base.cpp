// The base control and its mixins in the kit harness: nControl's own bitmaps, cursor hiding over the fake
// platform services, the highlight and selection frames by pixels, the tint flag, and the enabled kick
// button's image rows and cut destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/gui/CDrawContext.h"
#include "support/KitHarness.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/KickButton.h"

using namespace VSTGUI;
using testsupport::KitHarness;
using testsupport::opaque;

namespace {

// Exposes the protected state the tests look at.
class TestControl : public nControl {
 public:
  using nControl::nControl;
  // The getters hand out raw pointers from the smart pointers that hold the bitmaps, so a caller
  // must not delete them or keep them past the control's life. The remaining getters copy plain
  // values that are fixed by the rectangle the control was built with.
  CDIB* getCanvas() const { return canvas.get(); }
  CDIB* getBackdrop() const { return backdrop.get(); }
  int32_t getRowBytes() const { return rowBytes; }
  CRect getBounds() const { return bounds; }
  int32_t getWidthField() const { return width; }
  int32_t getHeightField() const { return height; }
};

// Opens the two pieces of state the cursor tests turn on: whether a hide is in force and where the
// pointer goes back to. setSaved lets a test choose that place directly, without a hide.
class TestMouse : public nControlMouse {
 public:
  bool isCursorHidden() const { return cursorHidden; }
  CPoint saved() const { return savedCursorPos; }
  void setSaved(CPoint p) { savedCursorPos = p; }
};

// A carrier of the highlight mixin: a grey face, then the frames.
class HighlightedView : public CView, public CHighlightControl {
 public:
  using CView::CView;
  // The fill has to come first, because the frames lie on pixels inside the same rectangle and
  // would be painted over. Clearing the dirty mark at the end lets a test see whether a later
  // setter asks for a redraw.
  void draw(CDrawContext* context) override {
    context->setFillColor(kGreyCColor);
    context->fillRect(size);
    drawHighlight(context, size);
    setDirty(false);
  }
};

class TestTint : public nTintable {
 public:
  bool tinting() const { return tintEnabled; }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// nControl

TEST(BaseControl, OwnsTwoBitmapsOfItsSizeWithAClearedBackdrop) {
  // The rectangle is left, top, right, bottom, so the width is 50 - 10 = 40 and the height 35 - 20
  // = 15. At four bytes a pixel a row takes 40 * 4 = 160 bytes.
  TestControl control(CRect(10, 20, 50, 35), nullptr, 4);
  EXPECT_EQ(control.getBounds(), CRect(10, 20, 50, 35));
  EXPECT_EQ(control.getWidthField(), 40);
  EXPECT_EQ(control.getHeightField(), 15);
  EXPECT_EQ(control.getRowBytes(), 160);
  EXPECT_EQ(control.getTag(), 4);
  EXPECT_EQ(control.getBackground(), nullptr);
  for (CDIB* dib : {control.getCanvas(), control.getBackdrop()}) {
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->width(), 40);
    EXPECT_EQ(dib->height(), 15);
    EXPECT_TRUE(dib->getNoAlpha());
  }
  EXPECT_NE(control.getCanvas(), control.getBackdrop());
  // Scans 160 * 15 = 2400 bytes as one run, which relies on the rows lying back to back with no
  // padding between them. Only the backdrop is held to being zero; nothing is asserted about the
  // canvas contents.
  const uint8_t* bytes = control.getBackdrop()->pixels();
  EXPECT_TRUE(std::all_of(bytes, bytes + 160 * 15, [](uint8_t b) { return b == 0; }));
}

TEST(BaseControl, ACopyMakesItsOwnBitmaps) {
  TestControl control(CRect(0, 0, 8, 6), nullptr, 1);
  control.getBackdrop()->pixelAt(1, 1)[0] = 99;
  TestControl copy(control);
  ASSERT_NE(copy.getCanvas(), nullptr);
  ASSERT_NE(copy.getBackdrop(), nullptr);
  // Differing pointers mean that drawing into one control's buffers cannot show up in the other's.
  // The sizes carry over from the source: 8 pixels wide gives 8 * 4 = 32 bytes a row.
  EXPECT_NE(copy.getCanvas(), control.getCanvas());
  EXPECT_NE(copy.getBackdrop(), control.getBackdrop());
  EXPECT_EQ(copy.getBackdrop()->width(), 8);
  EXPECT_EQ(copy.getRowBytes(), 32);
  EXPECT_EQ(copy.getBounds(), control.getBounds());
}

TEST(BaseControl, AControlOfNoSizeHasNoBitmapsAndTouchesNothing) {
  // The three rectangles have no width, no height, and negative extents both ways (5 - 20 = -15).
  // The last must yield a row size of 0 and not -60. Copying such a control also takes the copy
  // path through a source whose bitmaps are null.
  for (const CRect& r : {CRect(5, 5, 5, 20), CRect(5, 5, 20, 5), CRect(20, 20, 5, 5)}) {
    TestControl control(r, nullptr, 1);
    EXPECT_EQ(control.getCanvas(), nullptr);
    EXPECT_EQ(control.getBackdrop(), nullptr);
    EXPECT_EQ(control.getRowBytes(), 0);
    TestControl copy(control);
    EXPECT_EQ(copy.getCanvas(), nullptr);
  }
}

// ---------------------------------------------------------------------------------------------------------
// nControlMouse

TEST(CursorHiding, TwoHidesAndOneShowHideOnceShowOnceAndReturnToTheFirstPlace) {
  // The harness is declared before the mouse object, so it is built first and destroyed last, and
  // the fake services outlast the object under test.
  KitHarness kit;
  FakePlatformServices& fake = kit.services();
  TestMouse mouse;
  fake.cursor = CPoint(10, 20);
  mouse.setCursorVisible(false, true);
  fake.cursor = CPoint(50, 60);
  // This second hide comes while the cursor is already hidden. It must neither reach the platform
  // nor replace the saved (10, 20) with (50, 60).
  mouse.setCursorVisible(false, true);
  EXPECT_TRUE(mouse.isCursorHidden());
  EXPECT_FALSE(fake.cursorVisible());
  fake.cursor = CPoint(300, 400);  // the drag moved the pointer
  // Hiding is a flag and not a count, so one show undoes both hides. The pointer goes back to (10,
  // 20), the place of the first hide, with exactly one move recorded.
  mouse.setCursorVisible(true, true);
  EXPECT_FALSE(mouse.isCursorHidden());
  EXPECT_EQ(fake.hides, 1);
  EXPECT_EQ(fake.shows, 1);
  EXPECT_TRUE(fake.cursorVisible());
  EXPECT_EQ(fake.cursor, CPoint(10, 20));
  EXPECT_EQ(fake.cursorMoves, std::vector<CPoint>{CPoint(10, 20)});
  // A show with no hide in force is ignored, so the platform's shows do not outnumber its hides.
  mouse.setCursorVisible(true, true);
  EXPECT_EQ(fake.shows, 1);
}

TEST(CursorHiding, WithoutRestoringThePlaceTheCursorStaysWhereItIs) {
  KitHarness kit;
  FakePlatformServices& fake = kit.services();
  TestMouse mouse;
  fake.cursor = CPoint(3, 4);
  mouse.setCursorVisible(false, false);
  fake.cursor = CPoint(30, 40);
  // With the second argument false the show makes no cursor move, so the pointer stays at (30, 40)
  // although the hide took place at (3, 4).
  mouse.setCursorVisible(true, false);
  EXPECT_EQ(fake.hides, 1);
  EXPECT_EQ(fake.shows, 1);
  EXPECT_TRUE(fake.cursorMoves.empty());
}

TEST(CursorHiding, TurnedOffItNeitherHidesNorMoves) {
  KitHarness kit;
  FakePlatformServices& fake = kit.services();
  TestMouse mouse;
  mouse.setHideMouse(false);
  fake.cursor = CPoint(7, 7);
  mouse.setCursorVisible(false, true);
  mouse.setCursorVisible(true, true);
  // Neither counter goes below zero, so a sum of 0 means that both are 0.
  EXPECT_EQ(fake.hides + fake.shows, 0);
  EXPECT_TRUE(fake.cursorMoves.empty());
  EXPECT_FALSE(mouse.isCursorHidden());

  // Turned off while hidden: later calls do nothing, so the show never comes.
  mouse.setHideMouse(true);
  mouse.setCursorVisible(false, true);
  mouse.setHideMouse(false);
  mouse.setCursorVisible(true, true);
  EXPECT_EQ(fake.hides, 1);
  EXPECT_EQ(fake.shows, 0);
}

TEST(CursorHiding, MovingTheSavedPlaceTruncatesTowardsZero) {
  // Each row gives a saved place, a movement in floats and the whole-number place that must
  // result.
  struct Case {
    CPoint from;
    float dx, dy;
    CPoint to;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The sum is truncated, not the movement: -10 + 0.5 is -9.5 and becomes -9, while cutting 0.5 to
  // 0 first would leave -10. In the first row 12.7 becomes 12 and 8.5 becomes 8. A NaN movement
  // leaves its own axis alone and the other axis still moves. Infinite movements stop at the ends
  // of the int32 range, since converting an out-of-range float to an integer is undefined in C++.
  const Case cases[] = {
      {{10, 10}, 2.7f, -1.5f, {12, 8}},
      {{0, 0}, -2.7f, 0.9f, {-2, 0}},
      {{-10, -10}, 0.5f, -0.5f, {-9, -10}},  // -9.5 -> -9, -10.5 -> -10
      {{5, 6}, nan, 1.f, {5, 7}},
      {{5, 6}, inf, -inf, {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}},
  };
  for (const Case& c : cases) {
    TestMouse mouse;
    mouse.setSaved(c.from);
    mouse.moveSavedCursor(c.dx, c.dy);
    EXPECT_EQ(mouse.saved(), c.to) << c.from.h << "," << c.from.v << " + " << c.dx << "," << c.dy;
  }
}

TEST(CursorHiding, MovedPlaceIsWhereTheCursorReappears) {
  KitHarness kit;
  FakePlatformServices& fake = kit.services();
  TestMouse mouse;
  fake.cursor = CPoint(100, 100);
  mouse.setCursorVisible(false, true);
  // The saved place becomes 100 + 15.9 = 115.9, cut to 115, and 100 - 4.2 = 95.8, cut to 95. The
  // visible effect comes with the show that follows.
  mouse.moveSavedCursor(15.9f, -4.2f);
  mouse.setCursorVisible(true, true);
  EXPECT_EQ(fake.cursor, CPoint(115, 95));
}

// ---------------------------------------------------------------------------------------------------------
// CHighlightControl

TEST(HighlightFrames, HighlightOneFrameSelectionTwoOverIt) {
  constexpr uint32_t grey = opaque(0x7F7F7F), red = opaque(0xFF0000), blue = opaque(0x0000FF);
  struct Case {
    bool highlighted, selected;
    uint32_t outer, inner;
  };
  // The highlight alone colours just the outer ring, the selection both rings. With both set no
  // red is left, because the selection is drawn after the highlight and covers its ring.
  const Case cases[] = {{false, false, grey, grey},
                        {true, false, red, grey},
                        {false, true, blue, blue},
                        {true, true, blue, blue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("highlighted ") + (c.highlighted ? "1" : "0") + " selected " +
                 (c.selected ? "1" : "0"));
    // A fresh harness for each case keeps pixels drawn by an earlier case from satisfying a later
    // one.
    KitHarness kit(60, 60);
    // Right and bottom edges are exclusive, so the view's last column is 39 and its last row 29.
    // The outer ring lies on 10 and 39 across and 10 and 29 down, the inner one on 11 and 38, and
    // 11 and 28.
    auto* view = kit.add(new HighlightedView(CRect(10, 10, 40, 30)));
    view->setHighlight(c.highlighted, kRedCColor);
    view->setSelected(c.selected, kBlueCColor);
    kit.pump();
    // The outer frame runs along the rectangle's edge pixels, the inner one a pixel inside.
    for (CPoint p :
         {CPoint(10, 10), CPoint(39, 10), CPoint(10, 29), CPoint(39, 29), CPoint(25, 10), CPoint(10, 20)})
      EXPECT_EQ(kit.pixel(p.h, p.v), c.outer) << p.h << "," << p.v;
    for (CPoint p : {CPoint(11, 11), CPoint(38, 28), CPoint(25, 28), CPoint(38, 20)})
      EXPECT_EQ(kit.pixel(p.h, p.v), c.inner) << p.h << "," << p.v;
    // The pixel at (12, 12) is the first one inside both rings and keeps the grey face. The two
    // points after it lie just outside opposite corners, so they catch a frame that spills over
    // the rectangle.
    EXPECT_EQ(kit.pixel(12, 12), grey);
    EXPECT_EQ(kit.pixel(9, 9), opaque(0x000000));
    EXPECT_EQ(kit.pixel(40, 30), opaque(0x000000));
  }
}

TEST(HighlightFrames, SettingTheStateDoesNotRedrawAndTheContextKeepsItsPen) {
  KitHarness kit(60, 60);
  auto* view = kit.add(new HighlightedView(CRect(10, 10, 40, 30)));
  kit.pump();
  // Changed only after the first draw, so the grey corner checked below is the old picture still
  // standing. Code that wants the new state on screen has to ask for the redraw itself.
  view->setHighlight(true, kRedCColor);
  EXPECT_FALSE(view->isDirty());
  kit.pump();
  EXPECT_EQ(kit.pixel(10, 10), opaque(0x7F7F7F));

  // Draws straight into a bitmap of its own, outside the harness, so the context can be given an
  // unusual pen first and read back afterwards.
  CBitmap surface(20, 20);
  CDrawContext context(&surface);
  context.setFrameColor(kGreenCColor);
  context.setLineWidth(3);
  view->setSelected(true, kBlueCColor);
  // The two selection frames cover pixels 0 and 1 from the edge, so (2, 2) must stay untouched; a
  // pen three wide would have reached it. Afterwards the green colour and the width of 3 have to
  // be back in the context. The second call, with a null context, must simply return.
  view->drawHighlight(&context, CRect(0, 0, 20, 20));
  view->drawHighlight(nullptr, CRect(0, 0, 20, 20));
  EXPECT_EQ(context.getFrameColor(), kGreenCColor);
  EXPECT_EQ(context.getLineWidth(), 3);
  EXPECT_EQ(context.getPoint(CPoint(2, 2)), 0u);  // one-pixel frames, not the context's three
}

// ---------------------------------------------------------------------------------------------------------
// nTintable

TEST(Tint, BaseFormStoresTheFlags) {
  // Both flags start out false, and each setter is read back through its own getter, so a mix-up
  // of the two would show in the initial or the final checks.
  TestTint tint;
  EXPECT_FALSE(tint.isActive());
  EXPECT_FALSE(tint.tinting());
  tint.setActive(true);
  tint.setTintEnabled(true);
  EXPECT_TRUE(tint.isActive());
  EXPECT_TRUE(tint.tinting());
  tint.setActive(false);
  EXPECT_FALSE(tint.isActive());
}

// ---------------------------------------------------------------------------------------------------------
// nKickButton

namespace {

// The three image rows have distinct colours, none of them black, so one pixel tells both that
// something was painted and which row it came from.
constexpr uint32_t kRow0 = 0x102030, kRow1 = 0x405060, kRow2 = 0x708090;

}  // namespace

TEST(EnabledKickButton, RowFollowsEnabledAndValue) {
  struct Case {
    bool enabled;
    float value;
    uint32_t shown;
  };
  // While enabled, zero shows row 0 and the non-zero values show row 1; 0.25 does too, so the
  // value is not rounded. Negative zero equals zero in a float comparison and therefore shows row
  // 0. Once disabled, row 2 appears whatever the value is.
  const Case cases[] = {{true, 0.f, kRow0},  {true, 1.f, kRow1},  {true, 0.25f, kRow1}, {true, -0.f, kRow0},
                        {false, 0.f, kRow2}, {false, 1.f, kRow2}, {false, 0.5f, kRow2}};
  for (const Case& c : cases) {
    KitHarness kit(50, 50);
    CBitmap* strip = testsupport::makeStripBitmap(20, 10, {kRow0, kRow1, kRow2});
    auto* button = kit.add(new nKickButton(CRect(5, 5, 25, 15), &kit.listener(), 9, 10, strip));
    // Gives up the reference the test got by creating the bitmap. The button must hold one of its
    // own, because the strip is still needed when the pump draws.
    strip->forget();
    EXPECT_TRUE(button->isEnabled());
    button->setValue(c.value);
    if (!c.enabled) button->setEnabled(false);
    kit.pump();
    // Two opposite corners, (5, 5) and (24, 14), stand for the whole face, and (25, 15) is the
    // first pixel past it.
    EXPECT_EQ(kit.pixel(5, 5), opaque(c.shown)) << c.enabled << " " << c.value;
    EXPECT_EQ(kit.pixel(24, 14), opaque(c.shown)) << c.enabled << " " << c.value;
    EXPECT_EQ(kit.pixel(25, 15), opaque(0x000000));
  }
}

TEST(EnabledKickButton, SetEnabledMarksItDirty) {
  KitHarness kit(50, 50);
  CBitmap* strip = testsupport::makeStripBitmap(20, 10, {kRow0, kRow1, kRow2});
  auto* button = kit.add(new nKickButton(CRect(5, 5, 25, 15), &kit.listener(), 9, 10, strip));
  strip->forget();
  // The first draw clears the mark a new view starts with, so the dirty state checked after
  // setEnabled can only come from that call.
  kit.pump();
  EXPECT_FALSE(button->isDirty());
  button->setEnabled(false);
  EXPECT_TRUE(button->isDirty());
  EXPECT_FALSE(button->isEnabled());
  kit.pump();
  EXPECT_EQ(kit.pixel(10, 10), opaque(kRow2));
  button->setEnabled(true);
  EXPECT_TRUE(button->isDirty());
}

TEST(EnabledKickButton, PressedWhileHeldWithTheKitsMouseHandling) {
  KitHarness kit(50, 50);
  CBitmap* strip = testsupport::makeStripBitmap(20, 10, {kRow0, kRow1, kRow2});
  auto* button = kit.add(new nKickButton(CRect(5, 5, 25, 15), &kit.listener(), 9, 10, strip));
  strip->forget();
  // Pressing sets the value to 1 and so shows row 1; releasing brings back 0 and row 0. The
  // listener must hear of both changes, in that order.
  kit.down(10, 10);
  kit.pump();
  EXPECT_EQ(kit.pixel(10, 10), opaque(kRow1));
  kit.up(10, 10);
  kit.pump();
  EXPECT_EQ(kit.pixel(10, 10), opaque(kRow0));
  EXPECT_EQ(kit.listener().values(), (std::vector<float>{1.f, 0.f}));
  EXPECT_TRUE(kit.gesturesBalanced());
  EXPECT_EQ(button->getValue(), 0.f);
}

TEST(EnabledKickButton, ABitmapNarrowerOrShorterThanTheRowCutsTheDestination) {
  struct Case {
    // A strip has 3 * imageHeight rows. The offset shifts the place read from, not the place
    // painted, so the destination keeps its top left corner at (5, 5) and loses only its right or
    // bottom part. The two cases that are cut in height are disabled ones, because row 2 is the
    // last image and so the one that meets the end of the bitmap.
    CCoord bitmapWidth;
    CCoord imageHeight;  // of each of the three rows in the bitmap
    CPoint offset;
    bool disabled;
    CRect painted;  // in the frame; the rest of the button stays black
  };
  // The button is (5, 5)-(25, 15); a strip of three rows of `imageHeight`.
  const Case cases[] = {
      {12, 10, {0, 0}, false, CRect(5, 5, 17, 15)},  // narrower: right = 5 + 12
      {20, 10, {8, 0}, false, CRect(5, 5, 17, 15)},  // offset into it: right = 5 + 20 - 8
      {20, 6, {0, 0}, true, CRect(5, 5, 25, 11)},    // row 2 starts at 12 of 18 rows: 6 rows left
      {20, 6, {0, 3}, true, CRect(5, 5, 25, 8)},     // from 15: 3 rows left
      {20, 10, {30, 0}, false, CRect()},             // past the bitmap: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.bitmapWidth) + " image " + std::to_string(c.imageHeight));
    KitHarness kit(50, 50);
    CBitmap* strip = testsupport::makeStripBitmap(c.bitmapWidth, c.imageHeight, {kRow0, kRow1, kRow2});
    auto* button =
        kit.add(new nKickButton(CRect(5, 5, 25, 15), &kit.listener(), 9, c.imageHeight, strip, c.offset));
    strip->forget();
    if (c.disabled) button->setEnabled(false);
    kit.pump();
    for (CCoord y = 5; y < 15; ++y)
      for (CCoord x = 5; x < 25; ++x) {
        // The right and bottom edges of the painted area do not count as inside, and the empty
        // rectangle of the last case contains no point, so there the whole button must stay black.
        // Inside the area any colour but black passes.
        const bool inside = c.painted.pointInside(CPoint(x, y));
        if (inside)
          EXPECT_NE(kit.pixel(x, y), opaque(0x000000)) << x << "," << y;
        else
          EXPECT_EQ(kit.pixel(x, y), opaque(0x000000)) << x << "," << y;
      }
  }
}

TEST(EnabledKickButton, WithoutAnImageDrawsNothing) {
  KitHarness kit(50, 50);
  // Disabling picks the third row, so the missing bitmap is met with a row offset to work out as
  // well. The draw must still clear the dirty mark, or the button would stay queued for drawing.
  auto* button = kit.add(new nKickButton(CRect(5, 5, 25, 15), &kit.listener(), 9, 10, nullptr));
  button->setEnabled(false);
  kit.pump();
  EXPECT_EQ(kit.pixel(10, 10), opaque(0x000000));
  EXPECT_FALSE(button->isDirty());
}

TEST(EnabledKickButton, AHugeImageHeightReadsNothing) {
  KitHarness kit(50, 50);
  CBitmap* strip = testsupport::makeStripBitmap(20, 10, {kRow0, kRow1, kRow2});
  // Row 2 would start at twice the largest CCoord, which does not fit the type. A product that
  // wrapped round could land back near the bitmap, so the button has to notice that the row lies
  // beyond the strip and paint nothing.
  auto* button = kit.add(
      new nKickButton(CRect(5, 5, 25, 15), &kit.listener(), 9, std::numeric_limits<CCoord>::max(), strip));
  strip->forget();
  button->setEnabled(false);
  kit.pump();
  EXPECT_EQ(kit.pixel(10, 10), opaque(0x000000));
}
