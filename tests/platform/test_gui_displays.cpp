// The kit's picture controls: the movie bitmap's image per value, the auto animation's start, stop and
// steps, the splash screen as a modal view (opened, closed, removed and torn down while open), the VU
// meter's lit segments, and the parameter display's text.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/gui/CDisplays.h"
#include "platform/gui/CParamDisplay.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using namespace testsupport;

namespace {

// NaN goes into the movie bitmap and the VU meter below, which have to treat it as the lowest
// value: first image, nothing lit.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::vector<uint32_t> kColours = {0x500000, 0x005000, 0x000050};

}  // namespace

// The expected images agree with rounding value * (images - 1) to the nearest index: with three
// images 0.3 gives 0.6 and so image 1, while 0.8 gives 1.6 and so image 2. A value of 2 stays on
// the last image.
TEST(MovieBitmap, ImageChosenPerValueInBothForms) {
  struct Case {
    float value;
    uint32_t colour;
  } cases[] = {{0.f, kColours[0]}, {0.3f, kColours[1]}, {0.5f, kColours[1]}, {0.8f, kColours[2]},
               {1.f, kColours[2]}, {kNaN, kColours[0]}, {2.f, kColours[2]}};
  for (const Case& c : cases) {
    KitHarness kit(60, 20);
    CBitmap* strip = makeStripBitmap(20, 20, kColours);
    // This form is given no image count or height; the strip is 3 * 20 = 60 pixels high and the
    // control 20, which makes three images. The next control is told both numbers and must pick
    // the same image.
    auto* fromRect = kit.add(new CMovieBitmap(CRect(0, 0, 20, 20), &kit.listener(), 1, strip));
    auto* given = kit.add(new CMovieBitmap(CRect(30, 0, 50, 20), &kit.listener(), 2, 3, 20, strip));
    // Drops the test's own reference. The controls still draw from the strip in pump(), so they
    // must hold references of their own.
    strip->forget();
    EXPECT_EQ(fromRect->getNumSubPixmaps(), 3);
    fromRect->setValue(c.value);
    given->setValue(c.value);
    kit.pump();
    EXPECT_EQ(kit.pixel(10, 10), opaque(c.colour)) << c.value;
    EXPECT_EQ(kit.pixel(49, 19), opaque(c.colour)) << c.value;
  }
}

TEST(MovieBitmap, TakesNoMouseAndBadGeometryDrawsNothing) {
  KitHarness kit(60, 20);
  CBitmap* strip = makeStripBitmap(20, 20, kColours);
  // Three kinds of bad geometry: no images, an image height of zero, and a control of zero height,
  // from which no image count can be derived.
  kit.add(new CMovieBitmap(CRect(0, 0, 20, 20), &kit.listener(), 1, 0, 20, strip));
  kit.add(new CMovieBitmap(CRect(20, 0, 40, 20), &kit.listener(), 2, 3, 0, strip));
  kit.add(new CMovieBitmap(CRect(40, 0, 60, 0), &kit.listener(), 3, strip));
  strip->forget();
  kit.click(10, 10);
  kit.wheel(30, 10, 1.f);
  EXPECT_EQ(kit.listener().summary(), "");
  kit.pump();
  EXPECT_EQ(kit.pixels(CRect(0, 0, 60, 20)), std::vector<uint32_t>(60 * 20, opaque(0)));
}

TEST(AutoAnimation, ClickStartsAndStopsAndTheOwnerSteps) {
  KitHarness kit(40, 40);
  CBitmap* strip = makeStripBitmap(20, 20, kColours);
  auto* a = kit.add(new CAutoAnimation(CRect(0, 0, 20, 20), &kit.listener(), 2, strip));
  strip->forget();
  // Three images of 20 pixels each make the range 60.
  EXPECT_EQ(a->getAnimationRange(), 60);
  EXPECT_FALSE(a->isWindowOpened());
  kit.pump();
  EXPECT_EQ(kit.pixel(5, 5), opaque(0)) << "stopped: nothing";

  kit.click(5, 5);
  EXPECT_TRUE(a->isWindowOpened());
  kit.pump();
  EXPECT_EQ(kit.pixel(5, 5), opaque(kColours[0]));
  // The animation starts at image 0, so three steps visit images 1 and 2 and then wrap round to 0.
  const uint32_t expected[] = {kColours[1], kColours[2], kColours[0]};
  for (uint32_t colour : expected) {
    a->nextPixmap();
    kit.pump();
    EXPECT_EQ(kit.pixel(5, 5), opaque(colour));
  }
  a->previousPixmap();
  kit.pump();
  EXPECT_EQ(kit.pixel(5, 5), opaque(kColours[2])) << "back round from the first";

  kit.click(5, 5, kRButton);
  EXPECT_TRUE(a->isWindowOpened()) << "only the left button";
  kit.click(5, 5);
  EXPECT_FALSE(a->isWindowOpened());
  kit.pump();
  EXPECT_EQ(kit.pixel(5, 5), opaque(0));
  // Starting reports 1 and stopping reports 0, each as a complete gesture. The steps and the right
  // click add nothing to the log.
  EXPECT_EQ(kit.listener().summary(), "begin 2 2=1 end 2 begin 2 2=0 end 2");
  EXPECT_TRUE(kit.gesturesBalanced());
}

// Without a bitmap there is no image count to wrap at, so a step in either direction has to leave
// the index at 0.
TEST(AutoAnimation, NoImagesStepsNowhere) {
  CAutoAnimation a(CRect(0, 0, 20, 20), nullptr, 1, nullptr);
  a.nextPixmap();
  a.previousPixmap();
  EXPECT_EQ(a.getCurrentImage(), 0);
  EXPECT_EQ(a.getAnimationRange(), 0);
}

namespace {

// A splash control at (10, 10)-(30, 30) inside a container at (20, 0); its splash rectangle (0, 40)-(50, 70)
// in the container's coordinates is (20, 40)-(70, 70) in the frame's.
struct SplashScene {
  explicit SplashScene(const CRect& toDisplay = CRect(0, 40, 50, 70)) : kit(120, 100) {
    // The container's left edge at 20 shifts the control to (30, 10)-(50, 30) in the frame, which
    // is why the tests click at (35, 15) to open the splash.
    box = kit.add(new CViewContainer(CRect(20, 0, 120, 100), &kit.frame()));
    box->setTransparency(true);
    // The picture is as large as the default splash rectangle, so an open splash is one flat
    // colour from corner to corner.
    CBitmap* picture = makeStripBitmap(50, 30, {0x00A0FF});
    splash = kit.add(new CSplashScreen(CRect(10, 10, 30, 30), &kit.listener(), 4, picture, toDisplay), box);
    picture->forget();
  }
  KitHarness kit;
  // Both pointers refer to views added to the kit's frame and own nothing here, so a test must not
  // use splash once it has removed that view.
  CViewContainer* box;
  CSplashScreen* splash;
};

}  // namespace

TEST(SplashScreen, ClickShowsTheSplashAsModalAndAClickOnItClosesIt) {
  SplashScene s;
  s.kit.pump();
  EXPECT_EQ(s.kit.pixel(35, 15), opaque(0)) << "the control draws nothing";
  s.kit.click(35, 15);
  EXPECT_TRUE(s.splash->isSplashed());
  EXPECT_NE(s.kit.frame().getModalView(), nullptr);
  EXPECT_EQ(s.splash->getValue(), 1.f);
  s.kit.pump();
  // Right and bottom edges are exclusive: (20, 40) and (69, 69) are the first and last pixels of
  // the splash, and (19, 40) lies just outside it.
  EXPECT_EQ(s.kit.pixel(20, 40), opaque(0x00A0FF));
  EXPECT_EQ(s.kit.pixel(69, 69), opaque(0x00A0FF));
  EXPECT_EQ(s.kit.pixel(19, 40), opaque(0));

  s.kit.click(35, 15);  // outside the splash: the modal view keeps the mouse to itself
  EXPECT_TRUE(s.splash->isSplashed());
  s.kit.click(40, 50, kRButton);
  EXPECT_TRUE(s.splash->isSplashed());
  s.kit.click(40, 50);
  EXPECT_FALSE(s.splash->isSplashed());
  EXPECT_EQ(s.kit.frame().getModalView(), nullptr);
  s.kit.pump();
  EXPECT_EQ(s.kit.pixel(40, 50), opaque(0));
  // The click outside and the right click leave no trace, so the log holds just the opening and
  // the closing gesture.
  EXPECT_EQ(s.kit.listener().summary(), "begin 4 4=1 end 4 begin 4 4=0 end 4");
  EXPECT_TRUE(s.kit.gesturesBalanced());

  s.kit.click(35, 15);
  EXPECT_TRUE(s.splash->isSplashed()) << "opens again";
  // The splash can also be closed from code, without a click.
  s.splash->unSplash();
  EXPECT_FALSE(s.splash->isSplashed());
}

// With nothing to show, the click must be refused before a gesture begins, so the log stays empty
// as well.
TEST(SplashScreen, EmptySplashRectangleShowsNothing) {
  SplashScene s(CRect(0, 0, 0, 0));
  s.kit.click(35, 15);
  EXPECT_FALSE(s.splash->isSplashed());
  EXPECT_EQ(s.kit.listener().summary(), "");
}

TEST(SplashScreen, RemovedOrTornDownWhileOpen) {
  {
    SplashScene s;
    s.kit.click(35, 15);
    // The open splash is the frame's modal view, not a child of this container, so removing the
    // control has to take it down too.
    s.box->removeView(s.splash);
    EXPECT_EQ(s.kit.frame().getModalView(), nullptr) << "removal closes the splash";
    EXPECT_TRUE(s.kit.gesturesBalanced());
  }
  {
    SplashScene s;
    s.kit.click(35, 15);
    s.kit.frame().removeAll();  // the frame releases the splash view itself
    EXPECT_EQ(s.kit.frame().getModalView(), nullptr);
  }
  {
    SplashScene s;
    s.kit.click(35, 15);
  }  // the frame goes with the splash open (the sanitizer run checks nothing leaks or is freed twice)
  SUCCEED();
}

// The results agree with rounding t * segments to whole segments and then scaling to pixels,
// rounded down: 0.44 of 10 lights 4 segments or 40 pixels, 0.46 lights 5 or 50, and 0.5 of 3
// lights 2, where 100 * 2 / 3 gives 66. Values outside 0 to 1 are clamped, and no segments or no
// length gives 0.
TEST(VuMeter, LitPixels) {
  struct Case {
    float t;
    int32_t segments;
    CCoord length, lit;
  } cases[] = {{0.f, 10, 100, 0},    {1.f, 10, 100, 100}, {0.5f, 10, 100, 50}, {0.44f, 10, 100, 40},
               {0.46f, 10, 100, 50}, {0.5f, 3, 100, 66},  {kNaN, 10, 100, 0},  {3.f, 10, 100, 100},
               {-1.f, 10, 100, 0},   {0.5f, 0, 100, 0},   {0.5f, -2, 100, 0},  {0.5f, 10, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(vuLitPixels(c.t, c.segments, c.length), c.lit) << c.t << " of " << c.segments;
}

TEST(VuMeter, SegmentsLitFromTheBottomOrTheLeft) {
  constexpr uint32_t kLit = 0x00FF00, kDark = 0x003000;
  struct Case {
    float value;
    int32_t style;
    // A vertical meter fills upwards, so its boundary is 100 minus the lit length: 100 means no
    // row is lit and 0 means all are. A horizontal one fills from the left, so there the boundary
    // is the lit length itself.
    CCoord boundary;  // first lit row (vertical) or first dark column (horizontal)
  } cases[] = {{0.5f, kVertical, 50},   {0.f, kVertical, 100},   {1.f, kVertical, 0},  {kNaN, kVertical, 100},
               {0.3f, kHorizontal, 30}, {1.f, kHorizontal, 100}, {0.f, kHorizontal, 0}};
  for (const Case& c : cases) {
    KitHarness kit(100, 100);
    CBitmap* on = makeStripBitmap(100, 100, {kLit});
    CBitmap* off = makeStripBitmap(100, 100, {kDark});
    auto* vu = kit.add(new CVuMeter(CRect(0, 0, 100, 100), on, off, 10, c.style));
    on->forget();
    off->forget();
    vu->setValue(c.value);
    kit.pump();
    // Steps of 9 reach both end pixels, 0 and 99, and fall on either side of the inner boundaries:
    // 45 and 54 around 50, 27 and 36 around 30.
    for (CCoord i = 0; i < 100; i += 9) {
      const bool lit = c.style == kVertical ? i >= c.boundary : i < c.boundary;
      const uint32_t p = c.style == kVertical ? kit.pixel(50, i) : kit.pixel(i, 50);
      EXPECT_EQ(p, opaque(lit ? kLit : kDark)) << c.value << " at " << i;
    }
  }
}

TEST(VuMeter, NoSegmentsOrBitmapsDrawNothing) {
  KitHarness kit(40, 20);
  CBitmap* on = makeStripBitmap(20, 20, {0xFFFFFF});
  // This meter has bitmaps but no segments, the next one segments but no bitmaps, so each
  // condition is tested alone.
  auto* none = kit.add(new CVuMeter(CRect(0, 0, 20, 20), on, on, 0));
  auto* half = kit.add(new CVuMeter(CRect(20, 0, 40, 20), nullptr, nullptr, 4));
  on->forget();
  none->setValue(1.f);
  half->setValue(1.f);
  kit.pump();
  EXPECT_EQ(kit.pixels(CRect(0, 0, 40, 20)), std::vector<uint32_t>(40 * 20, opaque(0)));
  EXPECT_EQ(none->getListener(), nullptr);
  EXPECT_EQ(none->getTag(), 0);
  EXPECT_TRUE(none->isTypeOf("CVuMeter"));
}

TEST(ParamDisplay, ShowsTheValueAsText) {
  CParamDisplay display(CRect(0, 0, 60, 16));
  display.setValue(0.5f);
  EXPECT_EQ(display.valueText(), "0.50");
  display.setStringConvert(
      [](float v, char* text, void*) { std::snprintf(text, 256, "%d%%", int(v * 100)); });
  EXPECT_EQ(display.valueText(), "50%");
  // The callback fills all 256 bytes, so valueText() has to end the string itself, which leaves
  // 255 characters.
  display.setStringConvert([](float, char* text, void*) { std::memset(text, 'x', 256); });  // no NUL
  EXPECT_EQ(display.valueText(), std::string(255, 'x'));
  // A null converter brings back the default text with two decimals.
  display.setStringConvert(nullptr);
  EXPECT_EQ(display.valueText(), "0.50");
  EXPECT_TRUE(display.isTypeOf("CParamDisplay"));
  EXPECT_EQ(display.getListener(), nullptr);
}

TEST(ParamDisplay, DrawsLikeATextControlAndTakesNoMouse) {
  KitHarness kit(100, 40);
  auto* d = kit.add(new CParamDisplay(CRect(0, 0, 60, 16)));
  d->setBackColor(MakeCColor(0, 0, 128));
  d->setFontColor(kWhiteCColor);
  d->setValue(0.25f);
  // With this style neither background, frame nor text may appear, so its whole rectangle is
  // expected to stay black.
  auto* blank = kit.add(new CParamDisplay(CRect(0, 20, 60, 36), nullptr, kNoDrawStyle));
  blank->setValue(0.75f);
  kit.pump();
  EXPECT_EQ(kit.pixel(2, 8), opaque(0x000080)) << "back colour";
  EXPECT_EQ(kit.pixel(0, 0), opaque(0)) << "frame";
  bool textDrawn = false;
  // The back colour and the black frame have no red, so a pixel with red above 0x80 can only come
  // from the white text.
  for (uint32_t p : kit.pixels(CRect(1, 1, 59, 15))) textDrawn = textDrawn || (p & 0xFF0000) > 0x800000;
  EXPECT_TRUE(textDrawn);
  EXPECT_EQ(kit.pixels(CRect(0, 20, 60, 36)), std::vector<uint32_t>(60 * 16, opaque(0)));
  kit.click(10, 8);
  EXPECT_EQ(kit.listener().summary(), "");
}

TEST(PictureControls, CopiesHoldTheirOwnReferences) {
  CBitmap* on = makeStripBitmap(10, 10, {0xFFFFFF});
  CBitmap* off = makeStripBitmap(10, 10, {0x000000});
  auto* vu = new CVuMeter(CRect(0, 0, 10, 10), on, off, 5);
  auto* splash = new CSplashScreen(CRect(0, 0, 10, 10), nullptr, 1, on, CRect(0, 0, 5, 5));
  auto* movie = new CMovieBitmap(CRect(0, 0, 10, 10), nullptr, 1, 1, 10, on);
  on->forget();
  off->forget();
  // The copies are made while the originals live and read after these are gone. By then the test
  // has also dropped its bitmap references, so only references held by the copies keep the bitmaps
  // alive.
  CView* copies[] = {vu->newCopy(), splash->newCopy(), movie->newCopy()};
  vu->forget();
  splash->forget();
  movie->forget();
  auto* vuCopy = dynamic_cast<CVuMeter*>(copies[0]);
  ASSERT_NE(vuCopy, nullptr);
  EXPECT_EQ(vuCopy->getNbLed(), 5);
  EXPECT_EQ(vuCopy->getOnBitmap()->getWidth(), 10) << "still alive after the original went";
  EXPECT_EQ(dynamic_cast<CSplashScreen*>(copies[1])->getSplashRect(), CRect(0, 0, 5, 5));
  EXPECT_EQ(dynamic_cast<CMovieBitmap*>(copies[2])->getNumSubPixmaps(), 1);
  for (CView* c : copies) c->forget();
}
