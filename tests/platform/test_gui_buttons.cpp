// The multi-image arithmetic and the kit's buttons: which image a value shows and where it lies in the
// strip (bad geometry included), and per button a table of mouse sequences with the value, the listener's
// log and balanced gestures; the image each value shows; the bitmap-less, parentless message carrier.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/gui/CButtons.h"
#include "platform/gui/CDrawContext.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using namespace testsupport;

namespace {

// Every ordered comparison with NaN is false, so code that merely clamps with < and > would let it
// through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(MultiImage, ValueChoosesTheNearestImageClampedAndNaNShowsTheFirst) {
  // The position within the range is multiplied by count - 1 and rounded, halves upwards: 0.12 * 4
  // = 0.48 gives image 0, 0.125 * 4 = 0.5 gives image 1. A count of 0 or less gives -1, meaning no
  // image. An empty or reversed range gives image 0 instead of a division by zero, and infinity
  // clamps to the last image.
  struct Case {
    float value, vmin, vmax;
    int32_t count, expected;
  } cases[] = {
      {0.f, 0.f, 1.f, 5, 0},
      {1.f, 0.f, 1.f, 5, 4},
      {0.5f, 0.f, 1.f, 5, 2},
      {0.12f, 0.f, 1.f, 5, 0},
      {0.125f, 0.f, 1.f, 5, 1},
      {0.49f, 0.f, 1.f, 2, 0},
      {0.5f, 0.f, 1.f, 2, 1},
      {-3.f, 0.f, 1.f, 5, 0},
      {7.f, 0.f, 1.f, 5, 4},
      {kNaN, 0.f, 1.f, 5, 0},
      {0.f, -1.f, 1.f, 3, 1},
      {0.7f, 0.f, 1.f, 1, 0},
      {0.7f, 0.f, 1.f, 0, -1},
      {0.7f, 0.f, 1.f, -4, -1},
      {0.7f, 1.f, 1.f, 4, 0},
      {0.7f, 1.f, 0.f, 4, 0},
      {std::numeric_limits<float>::infinity(), 0.f, 1.f, 3, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(subImageIndex(c.value, c.vmin, c.vmax, c.count), c.expected)
        << c.value << " in " << c.vmin << ".." << c.vmax << " over " << c.count;
}

TEST(MultiImage, ImageAreaStaysInsideTheBitmapAndTheImage) {
  // The source starts at the offset plus index * imageSize, down or across, and the destination is
  // cut to what is there. Offset (2, 3) with index 1 starts at (2, 13), and the 20-wide bitmap
  // then has 18 columns left. Index 2 in a 25-high bitmap starts at 20 and leaves 5 rows. The huge
  // index makes 2^20 * 2^12 = 2^32, which would wrap to 0 in 32 bits and pass for image 0.
  struct Case {
    const char* what;
    CCoord bw, bh;
    CPoint offset;
    CCoord imageSize;
    int32_t index;
    bool across;
    CRect dest;
    bool draws;
    CRect drawDest;
    CPoint source;
  } cases[] = {
      {"second image down", 20, 30, {0, 0}, 10, 1, false, {5, 5, 25, 15}, true, {5, 5, 25, 15}, {0, 10}},
      {"offset moves the strip", 20, 30, {2, 3}, 10, 1, false, {0, 0, 20, 10}, true, {0, 0, 18, 10}, {2, 13}},
      {"last image cut by the bitmap",
       20,
       25,
       {0, 0},
       10,
       2,
       false,
       {0, 0, 20, 10},
       true,
       {0, 0, 20, 5},
       {0, 20}},
      {"never the next image", 20, 30, {0, 0}, 10, 0, false, {0, 0, 20, 25}, true, {0, 0, 20, 10}, {0, 0}},
      {"across", 30, 10, {0, 0}, 10, 2, true, {0, 0, 10, 10}, true, {0, 0, 10, 10}, {20, 0}},
      {"image beyond the bitmap", 20, 30, {0, 0}, 10, 3, false, {0, 0, 20, 10}, false, {}, {}},
      {"image size 0", 20, 30, {0, 0}, 0, 1, false, {0, 0, 20, 10}, false, {}, {}},
      {"no images", 20, 30, {0, 0}, 10, -1, false, {0, 0, 20, 10}, false, {}, {}},
      {"no bitmap", 0, 0, {0, 0}, 10, 0, false, {0, 0, 20, 10}, false, {}, {}},
      {"offset outside", 20, 30, {25, 0}, 10, 0, false, {0, 0, 20, 10}, false, {}, {}},
      {"negative offset", 20, 30, {0, -5}, 10, 0, false, {0, 0, 20, 10}, false, {}, {}},
      {"huge index does not wrap", 20, 30, {0, 0}, 1 << 20, 1 << 12, false, {0, 0, 20, 10}, false, {}, {}},
      {"empty destination", 20, 30, {0, 0}, 10, 0, false, {0, 0, 0, 10}, false, {}, {}},
  };
  for (const Case& c : cases) {
    // Starts from values that no drawing case expects, so outputs that were never written are
    // noticed.
    CRect r(-1, -1, -1, -1);
    CPoint p(-1, -1);
    EXPECT_EQ(subImageArea(c.bw, c.bh, c.offset, c.imageSize, c.index, c.across, c.dest, r, p), c.draws)
        << c.what;
    // With a false result the two outputs are not looked at; callers can't rely on them either.
    if (!c.draws) continue;
    EXPECT_EQ(r, c.drawDest) << c.what;
    EXPECT_EQ(p, c.source) << c.what;
  }
}

TEST(MultiImage, ImagesInABitmap) {
  // Three images of 7 rows stacked make a bitmap 10 wide and 21 high, so 21 / 7 = 3 counted down
  // and 10 / 10 = 1 counted across.
  CBitmap* strip = makeStripBitmap(10, 7, {1, 2, 3});
  EXPECT_EQ(IMultiBitmapControl::imagesIn(strip, 7), 3);
  EXPECT_EQ(IMultiBitmapControl::imagesIn(strip, 10, true), 1);
  // An image size of 0 has to be caught before the division.
  EXPECT_EQ(IMultiBitmapControl::imagesIn(strip, 0), 0);
  EXPECT_EQ(IMultiBitmapControl::imagesIn(nullptr, 7), 0);
  strip->forget();
}

TEST(ControlValue, BounceValueTurnsNaNIntoTheMinimum) {
  CControl c(CRect(0, 0, 1, 1));
  // Just the minimum is set; the 1 expected further down is the control's default maximum.
  c.setMin(0.25f);
  c.setValue(kNaN);
  c.bounceValue();
  EXPECT_EQ(c.getValue(), 0.25f);
  c.setValue(3.f);
  c.bounceValue();
  EXPECT_EQ(c.getValue(), 1.f);
  c.setValue(-3.f);
  c.bounceValue();
  EXPECT_EQ(c.getValue(), 0.25f);
}

namespace {

// Every button sits at (10, 10)-(50, 30) with tag 5, drawn from a strip of off (dark) and on (light).
const CRect kButton(10, 10, 50, 30);
// Both are greys with equal channels, so these two colours can't reveal a mix-up of red and blue.
constexpr uint32_t kOff = 0x202020, kOn = 0xE0E0E0;

// The strip's images are 40 x 20, exactly the size of kButton, so the button's image height can
// follow from its rectangle. The local reference to the strip is dropped once the button has been
// built, because the button holds its own.
template <class Button>
void runSequences(const std::vector<MouseSequence>& table) {
  checkSequences(
      table,
      [](CControlListener& l) {
        CBitmap* strip = makeStripBitmap(40, 20, {kOff, kOn});
        auto* b = new Button(kButton, &l, 5, strip);
        strip->forget();
        return b;
      },
      80, 50);
}

}  // namespace

TEST(KickButton, MouseSequences) {
  // A row gives the name, the starting value, the events, the final value and the log, where "5=1"
  // is a report of value 1 from tag 5. The button reports 1 when the held mouse is inside and 0
  // when it leaves or is released, and repeats neither: in "out and back" the move from 60 to 70
  // adds nothing. After leaving, a release outside merely closes the gesture. x = 50 is already
  // outside, as the right edge is exclusive.
  runSequences<CKickButton>({
      {"click", 0, {press(20, 20), release(20, 20)}, 0, "begin 5 5=1 5=0 end 5"},
      {"out and back",
       0,
       {press(20, 20), moveTo(60, 20), moveTo(70, 20), moveTo(20, 20), release(20, 20)},
       0,
       "begin 5 5=1 5=0 5=1 5=0 end 5"},
      {"released outside", 0, {press(20, 20), moveTo(20, 40), release(20, 40)}, 0, "begin 5 5=1 5=0 end 5"},
      {"right edge is outside",
       0,
       {press(20, 20), moveTo(50, 20), release(50, 20)},
       0,
       "begin 5 5=1 5=0 end 5"},
      {"with modifiers",
       0,
       {press(20, 20, kLButton | kShift | kControl), release(20, 20)},
       0,
       "begin 5 5=1 5=0 end 5"},
      {"right button", 0, {press(20, 20, kRButton), release(20, 20, kRButton)}, 0, ""},
      {"wheel", 0, {turn(20, 20, 1.f)}, 0, ""},
  });
}

TEST(KickButton, HeldOpenGestureIsNamedUntilRelease) {
  KitHarness kit(80, 50);
  // The gesture must work without a bitmap too, since input does not depend on there being an
  // image.
  kit.add(new CKickButton(kButton, &kit.listener(), 5, nullptr));
  kit.down(20, 20);
  // Between press and release beginEdit has no matching endEdit yet, which the harness counts as
  // unbalanced.
  EXPECT_FALSE(kit.gesturesBalanced());
  kit.up(20, 20);
  EXPECT_TRUE(kit.gesturesBalanced());
}

TEST(KickButton, ReportThatRemovesTheButtonStillClosesItsGesture) {
  KitHarness kit(80, 50);
  auto* b = kit.add(new CKickButton(kButton, &kit.listener(), 5, nullptr));
  // The removal happens inside the report of the press, while the button is still handling that
  // event. Its code must cope with having left the frame when the listener returns.
  kit.listener().onChanged = [&](CControl* c) {
    if (c->getValue() == 1.f) kit.frame().removeView(b);
  };
  kit.down(20, 20);
  // These events reach a frame that no longer holds the button, so no "5=0" follows; the "end 5"
  // must still come.
  kit.move(25, 20);
  kit.up(25, 20);
  EXPECT_EQ(kit.listener().summary(), "begin 5 5=1 end 5");
  EXPECT_TRUE(kit.gesturesBalanced());
  EXPECT_EQ(kit.frame().getNbViews(), 0);
}

TEST(MovieButton, MouseSequences) {
  // A press reports the opposite of the starting state, where 0.6 counts as on and so turns to 0.
  // Dragging out reports the old value and coming back the new one, each just once: (60, 20) and
  // (20, 5) are both outside and share a single "5=0". The place of the release therefore decides
  // whether the click takes effect.
  runSequences<CMovieButton>({
      {"click toggles on", 0, {press(20, 20), release(20, 20)}, 1, "begin 5 5=1 end 5"},
      {"click toggles off", 1, {press(20, 20), release(20, 20)}, 0, "begin 5 5=0 end 5"},
      {"upper half counts as on", 0.6f, {press(20, 20), release(20, 20)}, 0, "begin 5 5=0 end 5"},
      {"outside shows the old value",
       0,
       {press(20, 20), moveTo(60, 20), release(60, 20)},
       0,
       "begin 5 5=1 5=0 end 5"},
      {"out and back",
       0,
       {press(20, 20), moveTo(60, 20), moveTo(20, 5), moveTo(20, 25), release(20, 25)},
       1,
       "begin 5 5=1 5=0 5=1 end 5"},
      {"moves inside report nothing new",
       0,
       {press(20, 20), moveTo(21, 20), moveTo(22, 20), release(22, 20)},
       1,
       "begin 5 5=1 end 5"},
      {"right button", 0, {press(20, 20, kRButton), release(20, 20, kRButton)}, 0, ""},
      {"two clicks",
       0,
       {press(20, 20), release(20, 20), press(20, 20), release(20, 20)},
       0,
       "begin 5 5=1 end 5 begin 5 5=0 end 5"},
  });
}

TEST(OnOffButton, MouseSequences) {
  // Unlike the movie button, dragging out does not take the change back: a press at value 0 stays
  // at 1 even when the release is at (60, 20).
  runSequences<COnOffButton>({
      {"click", 0, {press(20, 20), release(20, 20)}, 1, "begin 5 5=1 end 5"},
      {"click off", 1, {press(20, 20), release(20, 20)}, 0, "begin 5 5=0 end 5"},
      {"press acts at once, moves do nothing",
       0,
       {press(20, 20), moveTo(60, 20), release(60, 20)},
       1,
       "begin 5 5=1 end 5"},
      {"right button", 0, {press(20, 20, kRButton)}, 0, ""},
      {"two clicks",
       0,
       {press(20, 20), release(20, 20), press(20, 20), release(20, 20)},
       0,
       "begin 5 5=1 end 5 begin 5 5=0 end 5"},
  });
}

TEST(Buttons, ImageFollowsTheValue) {
  struct Case {
    // With two images the switch lies at 0.5. Values outside 0..1 show the nearer end, and NaN
    // shows the off image.
    float value;
    uint32_t colour;
  } cases[] = {{0.f, kOff}, {0.49f, kOff}, {0.5f, kOn}, {1.f, kOn}, {kNaN, kOff}, {-2.f, kOff}, {9.f, kOn}};
  for (const Case& c : cases) {
    KitHarness kit(80, 50);
    CBitmap* strip = makeStripBitmap(40, 20, {kOff, kOn});
    // Three buttons share one strip at separate places. The pixels read below lie inside the first
    // and at the far corners (79, 19) and (39, 44) of the others, so a shortened image would show
    // as well.
    CControl* buttons[] = {kit.add(new CKickButton(CRect(0, 0, 40, 20), nullptr, 1, strip)),
                           kit.add(new CMovieButton(CRect(40, 0, 80, 20), nullptr, 2, strip)),
                           kit.add(new COnOffButton(CRect(0, 25, 40, 45), nullptr, 3, strip))};
    strip->forget();
    for (CControl* b : buttons) b->setValue(c.value);
    // Setting a value does not by itself bring the new image to the pixels read here; the harness
    // has to pump first.
    kit.pump();
    EXPECT_EQ(kit.pixel(5, 5), opaque(c.colour)) << c.value;
    EXPECT_EQ(kit.pixel(79, 19), opaque(c.colour)) << c.value;
    EXPECT_EQ(kit.pixel(39, 44), opaque(c.colour)) << c.value;
  }
}

TEST(Buttons, KickButtonShowsPressedOnlyWhileHeldInside) {
  KitHarness kit(80, 50);
  CBitmap* strip = makeStripBitmap(40, 20, {kOff, kOn});
  // This constructor takes the image height and the offset explicitly, here with the same result
  // as the shorter one.
  kit.add(new CKickButton(kButton, &kit.listener(), 5, 20, strip, CPoint(0, 0)));
  strip->forget();
  kit.pump();
  EXPECT_EQ(kit.pixel(20, 20), opaque(kOff));
  kit.down(20, 20);
  kit.pump();
  EXPECT_EQ(kit.pixel(20, 20), opaque(kOn));
  // The button stays held but the mouse is outside, so its value and image fall back to off before
  // any release.
  kit.move(70, 20);
  kit.pump();
  EXPECT_EQ(kit.pixel(20, 20), opaque(kOff));
  kit.move(20, 20);
  kit.up(20, 20);
  kit.pump();
  EXPECT_EQ(kit.pixel(20, 20), opaque(kOff));
}

TEST(Buttons, ImageOffsetAndHeightPickTheStripPart) {
  // A strip with a 5-pixel margin on top: offset (0, 5), images of 10 rows.
  KitHarness kit(40, 20);
  // Five bands of 5 rows: rows 0-4 are the margin, 5-14 the first image and 15-24 the second. With
  // value 1 drawing starts at row 5 + 1 * 10 = 15.
  CBitmap* strip = makeStripBitmap(40, 5, {0x0000FF, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000});
  auto* b = kit.add(new CMovieButton(CRect(0, 0, 40, 20), nullptr, 1, 10, strip, CPoint(0, 5)));
  strip->forget();
  kit.pump();
  EXPECT_EQ(kit.pixel(3, 0), opaque(0x00FF00));
  EXPECT_EQ(kit.pixel(3, 9), opaque(0x00FF00));
  // The view is 20 rows high but an image has 10; without the cut, row 10 would show the start of
  // the second image.
  EXPECT_EQ(kit.pixel(3, 10), opaque(0)) << "only one image's height is drawn";
  b->setValue(1);
  kit.pump();
  EXPECT_EQ(kit.pixel(3, 0), opaque(0xFF0000));
}

TEST(Buttons, BadGeometryDrawsNothing) {
  KitHarness kit(40, 20);
  CBitmap* strip = makeStripBitmap(40, 20, {kOff, kOn});
  // This button and the third cover the same area, so the one pixel checked below speaks for both.
  kit.add(new CKickButton(CRect(0, 0, 40, 20), nullptr, 1, 0, strip));  // image height 0
  kit.add(new CMovieButton(CRect(0, 0, 40, 0), nullptr, 2, strip));     // no height at all
  kit.add(new COnOffButton(CRect(0, 0, 40, 20), nullptr, 3, nullptr));  // no bitmap
  strip->forget();
  kit.pump();
  EXPECT_EQ(kit.pixel(5, 5), opaque(0));
}

TEST(OnOffButton, ServesAsAParentlessMessageCarrier) {
  RecordingListener listener;
  auto* carrier = new COnOffButton(CRect(0, 0, 10, 10), &listener, 538);
  carrier->setValue(0.f);
  // Reports are sent by hand: setValue() notifies nobody, which is why the log has one entry per
  // call here.
  listener.valueChanged(carrier);
  // The tag is read when a message is sent, so one carrier can speak for several tags in turn; the
  // gesture after this line is logged as 701.
  carrier->setTag(701);
  carrier->setValue(1.f);
  listener.valueChanged(carrier);
  carrier->beginEdit();
  carrier->endEdit();
  EXPECT_EQ(listener.summary(), "538=0 701=1 begin 701 end 701");
  EXPECT_TRUE(listener.gestures.balanced());
  // Drawn without a bitmap (into a context of its own) it leaves everything as it was.
  std::vector<uint8_t> pixels(4 * 10 * 10, 7);
  // The context draws straight into the vector, with a stride of 4 * 10 = 40 bytes. The fill value
  // 7 makes clearing to zero visible as well as painting.
  CDrawContext context(pixels.data(), 10, 10, 40);
  carrier->draw(&context);
  EXPECT_EQ(pixels, std::vector<uint8_t>(4 * 10 * 10, 7));
  // No parent ever took the carrier over, so its creator has to release it.
  carrier->forget();
}

TEST(Buttons, CopiesKeepGeometryAndIdentity) {
  CBitmap* strip = makeStripBitmap(40, 20, {kOff, kOn});
  CKickButton kick(kButton, nullptr, 5, 20, strip, CPoint(1, 2));
  strip->forget();
  // The copy comes with a reference of its own, released by forget() below, while kick lives on
  // the stack.
  CView* copy = kick.newCopy();
  auto* k = dynamic_cast<CKickButton*>(copy);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->getHeightOfOneImage(), 20);
  EXPECT_EQ(k->getImageOffset(), CPoint(1, 2));
  // Both buttons point to the same bitmap; copying a view does not duplicate its picture.
  EXPECT_EQ(k->getBackground(), kick.getBackground());
  EXPECT_TRUE(k->isTypeOf("CKickButton"));
  // isTypeOf() also answers for base classes, but not for sibling classes such as CMovieButton.
  EXPECT_TRUE(k->isTypeOf("CControl"));
  EXPECT_FALSE(k->isTypeOf("CMovieButton"));
  copy->forget();
  COnOffButton onOff(kButton);
  EXPECT_TRUE(onOff.isTypeOf("COnOffButton"));
  CMovieButton movie(kButton, nullptr, 1, nullptr);
  EXPECT_TRUE(movie.isTypeOf("CMovieButton"));
}
