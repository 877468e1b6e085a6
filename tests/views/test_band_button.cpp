// The band image button: which image it shows over value and alternate value (as a table and as
// pixels), the hidden alternate button it makes on its first attachment, the mouse routing of Control-
// and right-clicks to it, the Apple key left alone, and copies and originals taken down in either order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CViewContainer.h"
#include "support/KitHarness.h"
#include "ui/views/BandButton.h"

using namespace VSTGUI;
using testsupport::checkSequences;
using testsupport::KitHarness;
using testsupport::MouseSequence;
using testsupport::moveTo;
using testsupport::press;
using testsupport::release;

namespace {

constexpr int32_t kTag = 5;
constexpr int32_t kAltTag = 900;
const CRect kButton(30, 40, 50, 50);  // 20 x 10: one image

// A grid of 4 columns x 4 rows of 20 x 10 images, each one opaque colour naming its column and row.
uint32_t cellColour(int32_t column, int32_t row) {
  return 0x102030u + uint32_t(column) * 0x400000u + uint32_t(row) * 0x40u;
}

CBitmap* makeGrid() {
  auto* b = new CBitmap(80, 40);
  for (CCoord y = 0; y < 40; ++y)
    for (CCoord x = 0; x < 80; ++x) {
      const uint32_t c = cellColour(x / 20, y / 10);
      uint8_t* p = b->getBits() + std::size_t(y) * b->getStride() + 4 * std::size_t(x);
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 255;
    }
  return b;
}

}  // namespace

TEST(BandButtonSource, ColumnAcrossRowByValueAndAlternate) {
  struct Case {
    float value;
    bool alternateOn;
    int32_t column;
    CPoint source;
  };
  // The off image lies one image down; the alternate adds two: value 0 with the alternate on reads three
  // image heights down, value 1 with it two.
  const Case cases[] = {{1.0f, false, 3, CPoint(60, 0)},   {0.0f, false, 3, CPoint(60, 10)},
                        {0.0f, true, 3, CPoint(60, 30)},   {1.0f, true, 3, CPoint(60, 20)},
                        {0.25f, true, 0, CPoint(0, 20)},   {-1.0f, false, 1, CPoint(20, 0)},
                        {0.0f, false, 31, CPoint(620, 10)}};
  for (const Case& c : cases) {
    const CPoint p = bandButtonSource(20, 10, c.column, c.value, c.alternateOn);
    EXPECT_EQ(p.h, c.source.h) << c.value << " " << c.alternateOn;
    EXPECT_EQ(p.v, c.source.v) << c.value << " " << c.alternateOn;
  }
}

TEST(BandButtonPicture, ShowsItsColumnsImageForValueAndAlternateValue) {
  struct Case {
    float value;
    float alternate;
    int32_t row;
  };
  const Case cases[] = {{1.f, 0.f, 0}, {0.f, 0.f, 1}, {1.f, 1.f, 2}, {0.f, 1.f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.alternate));
    KitHarness kit(100, 100);
    CBitmap* grid = makeGrid();
    auto* button = kit.add(new CBandButton(kButton, &kit.listener(), kTag, kAltTag, 2, grid));
    grid->forget();
    ASSERT_NE(button->getAlternate(), nullptr);
    button->setValue(c.value);
    button->getAlternate()->setValue(c.alternate);
    kit.pump();
    for (CPoint p : {CPoint(30, 40), CPoint(49, 49), CPoint(40, 45)})
      EXPECT_EQ(kit.pixel(p.h, p.v), testsupport::opaque(cellColour(2, c.row))) << p.h << "," << p.v;
    // A change of the alternate alone redraws the button.
    button->getAlternate()->setValue(c.alternate != 0.f ? 0.f : 1.f);
    kit.pump();
    EXPECT_EQ(kit.pixel(40, 45), testsupport::opaque(cellColour(2, c.row ^ 2)));
  }
}

TEST(BandButtonAlternate, MadeOnceInTheSameParentTransparentAndNotMouseEnabled) {
  KitHarness kit(200, 200);
  auto* box = kit.add(new CViewContainer(CRect(10, 10, 190, 190), &kit.frame()));
  auto* button = kit.add(new CBandButton(kButton, &kit.listener(), kTag, kAltTag, 1, nullptr), box);
  CMovieButton* alt = button->getAlternate();
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(alt->getParentView(), box);
  EXPECT_EQ(alt->getViewSize(), kButton);
  EXPECT_EQ(alt->getTag(), kAltTag);
  EXPECT_EQ(alt->getListener(), &kit.listener());
  EXPECT_EQ(alt->getBackground(), nullptr);
  EXPECT_TRUE(alt->getTransparency());
  EXPECT_FALSE(alt->getMouseEnabled());
  EXPECT_EQ(box->getNbViews(), 2);

  // Taken out and put back: no second alternate.
  box->removeView(button, false);
  box->addView(button);
  EXPECT_EQ(button->getAlternate(), alt);
  EXPECT_EQ(box->getNbViews(), 2);

  // Without an alternate tag (negative, as a missing layout attribute reads) there is none.
  auto* plain = kit.add(new CBandButton(CRect(60, 60, 80, 70), &kit.listener(), kTag, -3, 0, nullptr), box);
  EXPECT_EQ(plain->getAltTag(), -1);
  EXPECT_EQ(plain->getAlternate(), nullptr);
  EXPECT_EQ(box->getNbViews(), 3);
}

TEST(BandButtonMouse, ControlAndRightClicksReachTheAlternateAsLeftClicks) {
  const std::vector<MouseSequence> table = {
      {"a left click toggles the button", 0.f, {press(35, 45), release(35, 45)}, 1.f, "begin 5 5=1 end 5"},
      {"held outside, the old value again",
       0.f,
       {press(35, 45), moveTo(80, 80), release(80, 80)},
       0.f,
       "begin 5 5=1 5=0 end 5"},
      {"Control-click",
       0.f,
       {press(35, 45, kLButton | kControl), release(35, 45, kLButton | kControl)},
       0.f,
       "begin 900 900=1 end 900"},
      {"right click",
       0.f,
       {press(35, 45, kRButton), release(35, 45, kRButton)},
       0.f,
       "begin 900 900=1 end 900"},
      {"right button held outside and back",
       0.f,
       {press(35, 45, kRButton), moveTo(80, 80, kRButton), moveTo(36, 46, kRButton),
        release(36, 46, kRButton)},
       0.f,
       "begin 900 900=1 900=0 900=1 end 900"},
      {"Control let go during the drag: the alternate still gets the release",
       0.f,
       {press(35, 45, kLButton | kControl), moveTo(80, 80, kLButton), release(80, 80)},
       0.f,
       "begin 900 900=1 end 900"},
      {"the Apple key is not handled", 0.f, {press(35, 45, kLButton | kApple), release(35, 45)}, 0.f, ""},
  };
  checkSequences(table,
                 [](CControlListener& l) { return new CBandButton(kButton, &l, kTag, kAltTag, 0, nullptr); });

  // Without an alternate button Control-clicks and right-clicks are the movie button's: only the left
  // button presses it.
  const std::vector<MouseSequence> alone = {
      {"Control-click", 0.f, {press(35, 45, kLButton | kControl), release(35, 45)}, 1.f, "begin 5 5=1 end 5"},
      {"right click", 0.f, {press(35, 45, kRButton), release(35, 45, kRButton)}, 0.f, ""},
  };
  checkSequences(alone,
                 [](CControlListener& l) { return new CBandButton(kButton, &l, kTag, -1, 0, nullptr); });
}

TEST(BandButtonMouse, TheAppleKeyAnswersNotHandled) {
  KitHarness kit;
  auto* button = kit.add(new CBandButton(kButton, &kit.listener(), kTag, kAltTag, 0, nullptr));
  CPoint p(35, 45);
  EXPECT_EQ(button->onMouseDown(p, kLButton | kApple), kMouseEventNotImplemented);
  EXPECT_EQ(button->onMouseDown(p, kRButton | kApple), kMouseEventNotImplemented);
  EXPECT_EQ(kit.listener().summary(), "");
}

TEST(BandButtonLifetime, CopiesAndOriginalsGoCleanInEitherOrder) {
  CBitmap* grid = makeGrid();
  {
    KitHarness kit(100, 100);
    auto* button = kit.add(new CBandButton(kButton, &kit.listener(), kTag, kAltTag, 3, grid));
    auto* copy = dynamic_cast<CBandButton*>(button->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getColumn(), 3);
    EXPECT_EQ(copy->getAltTag(), kAltTag);
    EXPECT_EQ(copy->getAlternate(), nullptr);
    EXPECT_EQ(copy->getBackground(), grid);
    // Attached, the copy makes an alternate of its own.
    kit.add(copy);
    ASSERT_NE(copy->getAlternate(), nullptr);
    EXPECT_NE(copy->getAlternate(), button->getAlternate());
    EXPECT_EQ(kit.frame().getNbViews(), 4);
    // The frame takes its views down from the last: each alternate goes before its button.
  }
  {
    KitHarness kit(100, 100);
    auto* button = kit.add(new CBandButton(kButton, &kit.listener(), kTag, kAltTag, 3, grid));
    CView* copy = button->newCopy();
    // The button alone goes first; its alternate stays with the parent, and a click on the place reaches
    // neither.
    kit.frame().removeView(button, true);
    EXPECT_EQ(kit.frame().getNbViews(), 1);
    kit.click(35, 45, kLButton | kControl);
    EXPECT_EQ(kit.listener().summary(), "");
    copy->forget();
  }
  grid->forget();
}
