// The meter widgets: the meter law and its texts as tables, peak holds on the fake wall clock, the pixels
// of a stereo nVU and an nMicroMeter, the readout's texts and freezing, the fader's button rewriting and
// its reset through an editor on a real effect, and bad input (levels that are not levels, meters too
// small to draw, bitmaps too small to copy from) under the sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/TagEnumeration.h"
#include "platform/gui/PlatformServices.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/MeterMode.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/VGEditor.h"
#include "ui/views/Meters.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

// Both constants feed the rows for levels that are not numbers; the tables expect a fixed answer
// for each, so a NaN must never reach a conversion to int.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// 0xRRGGBB of a 0x00BBGGRR colour word, as pixel() answers it without its alpha (the meters' pictures
// carry their own alpha byte through the opaque copy).
uint32_t opaqueWord(int32_t bgr) {
  // Red and blue change places and green stays, so the orange word 0x007FFF becomes 0xFF7F00.
  return uint32_t((bgr & 0xFF) << 16 | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
}

uint32_t rgbAt(KitHarness& kit, CCoord x, CCoord y) { return kit.pixel(x, y) & 0xFFFFFFu; }

// ----- the law -----

TEST(MeterLaw, BarEdgesFollowTheLawForEveryScale) {
  // The top is a row counted downwards from the meter's upper edge: a result equal to the height
  // is an empty bar, and a smaller one a taller bar.
  struct Case {
    int32_t scale;
    float level;
    int32_t height;
    int32_t top;
  };
  // The level is taken relative to 8, the top of the law, and the bar travels over height - 3
  // rows. For 1.0 at height 203 the fraction is 0.125^(1/7) = 0.743, so the top is int(0.257 x 200
  // + 3) = 54. K-20 at 0.5 and height 100 starts from 0.5/8 = 0.0625 over 97 rows. A level of 16
  // would come out negative and is held at 0, while +infinity reads like 8 and gives 3.
  const std::vector<Case> table = {
      {MeterMode::kScaleFS, 1.0f, 203, 54},
      {MeterMode::kScaleFS, 8.0f, 203, 3},
      {MeterMode::kScaleFS, 0.0f, 203, 203},
      {MeterMode::kScaleFS, 16.0f, 203, 0},  // above the top: held at the meter's top
      // Levels that are not levels: NaN and negatives empty, +infinity full.
      {MeterMode::kScaleFS, kNaN, 203, 203},
      {MeterMode::kScaleFS, -1.0f, 203, 203},
      {MeterMode::kScaleFS, kInf, 203, 3},
      {MeterMode::kScaleFS, -kInf, 203, 203},
      // K-12: integer part of (1 - 0.125^(1/6.75)) x 200 + 3.
      {MeterMode::kScaleK12, 1.0f, 203, int32_t((1 - std::pow(0.125, 1 / 6.75)) * 200 + 3)},
      {MeterMode::kScaleK14, 1.0f, 203, int32_t((1 - std::pow(0.125, 1 / 7.2)) * 200 + 3)},
      {MeterMode::kScaleK20, 0.5f, 100, int32_t((1 - std::pow(0.0625, 1 / 6.9)) * 97 + 3)},
      {MeterMode::kScaleFS, 1.0f, 0, 0},
      {MeterMode::kScaleFS, 1.0f, 2, 2},
      {MeterMode::kScaleFS, 0.0f, 1, 1},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " level " << c.level << " height " << c.height);
    EXPECT_EQ(meterBarTop(c.level, meterLawExponent(c.scale), c.height), c.top);
  }
  // 0x7C has its two low bits clear and 0xF3 has both set, so the first must answer as full scale
  // and the second as K-20, whatever the higher bits hold.
  EXPECT_EQ(meterLawExponent(0x7C), 7.0);  // unknown bits are not read
  EXPECT_EQ(meterScaleOffset(0xF3), 20);
}

TEST(MeterLaw, TickLabelsAndRowsPerScale) {
  // Each K scale shows the full-scale ticks shifted by its offset, so the same row reads 18 on FS
  // and 18 + 12 = 30 on K-12, and the lowest tick reads -96 + 20 = -76 on K-20.
  const std::vector<std::pair<int32_t, std::vector<std::string>>> labels = {
      {MeterMode::kScaleFS, {"18", "9", "0", "-12", "-36", "-60", "-96"}},
      {MeterMode::kScaleK12, {"30", "21", "12", "0", "-24", "-48", "-84"}},
      {MeterMode::kScaleK14, {"32", "23", "14", "2", "-22", "-46", "-82"}},
      {MeterMode::kScaleK20, {"38", "29", "20", "8", "-16", "-40", "-76"}},
  };
  for (const auto& [scale, texts] : labels) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%.0f", double(meterScaleOffset(scale) + kMeterTicks[i]));
      EXPECT_EQ(text, texts[i]) << "scale " << scale;
    }
  }
  // The top tick stands at row 0; the others lower by the law, in order.
  EXPECT_EQ(meterTickRow(18, 7.0, 203), 0);
  // The tick at 0 lies 18 dB below the top one. The divisor 140 is 20 x 7.0, the decibel factor
  // times the exponent, and 196 is seven rows less than the height: (1 - 0.744) x 196 = 50.2, so
  // row 50.
  EXPECT_EQ(meterTickRow(0, 7.0, 203), int32_t(std::floor((1 - std::pow(10.0, -18 / 140.0)) * 196)));
  // Starting at -1 lets the first tick pass the strict comparison at row 0; after that two ticks
  // sharing a row would fail.
  int32_t last = -1;
  for (int32_t t : kMeterTicks) {
    EXPECT_GT(meterTickRow(t, 6.75, 203), last);
    last = meterTickRow(t, 6.75, 203);
  }
}

TEST(MeterLaw, PeakTexts) {
  struct Case {
    float peak;
    int32_t offset;
    const char* text;
  };
  // The text is 20 x log10(peak) plus the offset. One decimal is shown down to -99.9, and none at
  // -100.2, which keeps long values short. An infinite peak is held at 8, hence 18.1, and 1e-30
  // with offset 20 gives -600 + 20 = -580. Zero, negative and NaN peaks share "-inf".
  const std::vector<Case> table = {
      {1.0f, 0, "0.0"},     {0.0f, 0, "-inf"},  {float(std::pow(10.0, -100.2 / 20)), 0, "-100"},
      {0.5f, 0, "-6.0"},    {1.0f, 12, "12.0"}, {float(std::pow(10.0, -99.94 / 20)), 0, "-99.9"},
      {kNaN, 0, "-inf"},    {-1.0f, 0, "-inf"}, {kInf, 0, "18.1"},
      {1e-30f, 20, "-580"},
  };
  for (const Case& c : table) {
    char text[16];
    meterPeakText(text, sizeof text, c.peak, c.offset);
    EXPECT_STREQ(text, c.text) << c.peak;
  }
}

TEST(MeterLaw, SegmentHuesRunFromRedToCyanAndNeverDivideByZero) {
  EXPECT_EQ(meterSegmentHue(3, 203), 0.0);
  // The hue climbs by 180 / (height - 6) a row from row 3, so row 199 of 203 is 196 steps down:
  // about 179.1 degrees, just short of cyan.
  EXPECT_NEAR(meterSegmentHue(199, 203), 196 * 180.0 / 197, 1e-12);
  EXPECT_EQ(meterSegmentHue(3, 6), 0.0);  // H - 6 = 0: divided by 1
  EXPECT_EQ(hsvToRgb(0, 1, 1), 0x0000FF);
  EXPECT_EQ(hsvToRgb(180, 1, 1), 0xFFFF00);  // cyan as 0x00BBGGRR
  EXPECT_EQ(hsvToRgb(60, 1, 1), 0x00FFFF);
  // Half of 255 is cut to 127 and not rounded up, so the green byte is 0x7F; the grey of value 0.5
  // follows the same rule.
  EXPECT_EQ(hsvToRgb(30, 1, 1), 0x007FFF);
  EXPECT_EQ(hsvToRgb(0, 0, 0.5), 0x7F7F7F);
  // A hue that is NaN or infinite counts as 0, and saturation 2 and value 7 are held at 1, so both
  // calls answer plain red.
  EXPECT_EQ(hsvToRgb(std::nan(""), 1, 1), 0x0000FF);
  EXPECT_EQ(hsvToRgb(HUGE_VAL, 2, 7), 0x0000FF);
  EXPECT_EQ(hsvToRgb(-30, 1, 1), hsvToRgb(330, 1, 1));
}

// ----- nVU in the harness -----

CDIB* fontStrip() { return getBitmap(101); }

// Shared ground for the widget tests: a 200 x 260 frame, one meter box 203 rows high to match the
// numbers worked out for the law, and a clock the tests set by hand.
class MeterTest : public ::testing::Test {
 protected:
  // fontStrip() fills the shared bitmap cache. gtest runs TearDown before the fixture's members
  // are destroyed, so the cache is emptied while the kit and its views still exist.
  void TearDown() override { releaseBitmapCache(); }
  KitHarness kit{200, 260};
  const CRect box{10, 20, 50, 223};  // 40 x 203
  // A reference, so a test can read the fake time and also assign to it; hold times then pass
  // without waiting.
  int64_t& wall() { return kit.services().wallClockSeconds; }
  // The whole frame is marked dirty and then pumped, since a changed level is visible in the
  // pixels after the next paint.
  void redraw() {
    kit.frame().invalid();
    kit.pump();
  }
};

TEST_F(MeterTest, StereoPixelsLitBelowEachBarsEdgeWithPeakLinesWhereTheLawPutsThem) {
  auto* vu = kit.add(new nVU(box, &kit.listener(), kGUIVU, fontStrip()));
  vu->setLevels(1.0f, 0.25f, 2);
  redraw();
  const double k = 7.0;
  // By the law edge A is row 54 and edge B, for 0.25 / 8 = 0.03125, is row 81. The two bars thus
  // differ in rows 54 to 80, which catches swapped channels.
  const int32_t edgeA = meterBarTop(1.0f, k, 203), edgeB = meterBarTop(0.25f, k, 203);
  ASSERT_EQ(edgeA, 54);
  // The coloured segment lines stand on odd rows, so the loop goes from 3 to 199 in steps of two;
  // the even rows between them show the background grey.
  for (int32_t y = 3; y < 201; y += 2) {
    SCOPED_TRACE(y);
    const uint32_t lit = opaqueWord(hsvToRgb(meterSegmentHue(y, 203), 1, 1));
    const uint32_t off = opaqueWord(kMeterSegmentOffColour);
    const int32_t peakA = meterPeakRow(1.0f, k, 203), peakB = meterPeakRow(0.25f, k, 203);
    // The peak line is blended over its row, so that row has neither the lit nor the unlit colour
    // and is checked separately below.
    if (y != peakA) {
      EXPECT_EQ(rgbAt(kit, box.left + 1, box.top + y), y >= edgeA ? lit : off);
    }
    if (y != peakB) {
      EXPECT_EQ(rgbAt(kit, box.right - 2, box.top + y), y >= edgeB ? lit : off);
    }
  }
  // The peak lines: red at half strength over the picture.
  const uint32_t overA = rgbAt(kit, box.left + 1, box.top + meterPeakRow(1.0f, k, 203));
  const uint32_t overB = rgbAt(kit, box.right - 2, box.top + meterPeakRow(0.25f, k, 203));
  // Half-strength red alone brings the red channel to about 0x80, whatever colour lies under it.
  EXPECT_GE((overA >> 16) & 0xFF, 0x80u);
  EXPECT_GE((overB >> 16) & 0xFF, 0x80u);
  // Near row 81 a segment has a hue of about 71 degrees, which already holds more than 0x80 of
  // red. The red test would pass there without a line, so the pixel must also differ from the bare
  // segment colour.
  EXPECT_NE(overB, opaqueWord(hsvToRgb(meterSegmentHue(meterPeakRow(0.25f, k, 203), 203), 1, 1)));
  // Between the segment lines the unlit picture's dark grey.
  EXPECT_EQ(rgbAt(kit, box.left + 1, box.top + 4), 0x181818u);
}

TEST_F(MeterTest, AMonoMeterShowsItsOneLevelOnBothBars) {
  auto* vu = kit.add(new nVU(box, &kit.listener(), kGUIVU, fontStrip()));
  vu->setLevels(1.0f, 0.0f, 1);
  redraw();
  // With a channel count of 1 the second argument is ignored and level B takes level A's value;
  // the 0.0 passed in must not show up.
  EXPECT_EQ(vu->getLevelB(), 1.0f);
  // One-pixel columns over the full height, one from each bar, are compared whole, so segments,
  // edge and peak line must all agree.
  EXPECT_EQ(kit.pixels(CRect(box.left + 1, box.top, box.left + 2, box.bottom)),
            kit.pixels(CRect(box.right - 2, box.top, box.right - 1, box.bottom)));
  EXPECT_STREQ(vu->getPeakText(), "0.0");
}

TEST_F(MeterTest, PeakTextOfAStereoMeter) {
  auto* vu = kit.add(new nVU(box, &kit.listener(), kGUIVU, fontStrip()));
  vu->setLevels(1.0f, 0.0f, 2);
  EXPECT_STREQ(vu->getPeakText(), "0.0  -inf");
  // The new scale has to rewrite the text from the peaks already held, as no level arrives between
  // this call and the check: 0.0 + 12 = 12.0.
  vu->setMeterMode(MeterMode::pack(MeterMode::kScaleK12, 0));
  EXPECT_STREQ(vu->getPeakText(), "12.0  -inf");
  // Bad levels are turned into 0 as they are stored, so the drawing code works with ordinary
  // numbers.
  vu->setLevels(kNaN, -1.0f, 2);
  EXPECT_EQ(vu->getLevelA(), 0.0f);
  EXPECT_EQ(vu->getLevelB(), 0.0f);
  vu->setLevels(kInf, 0.f, 2);
  EXPECT_EQ(vu->getPeakA(), kMeterTopLevel);
}

TEST_F(MeterTest, HoldModes) {
  auto* vu = kit.add(new nVU(box, &kit.listener(), kGUIVU, fontStrip()));
  // Five seconds: risen at t, still held at a draw at t + 5, down to the level at the first draw at t + 6.
  const int64_t t = wall();
  vu->setLevels(0.8f, 0.6f, 2);
  // The hold runs from the moment of the rise and is kept as an absolute second, not as a
  // countdown.
  EXPECT_EQ(vu->getHoldUntil(), t + 5);
  wall() = t + 3;
  // Lower levels must leave both the peaks and the hold time alone. If they restarted the hold it
  // would run to t + 8, and the draw at t + 6 would still show 0.8.
  vu->setLevels(0.1f, 0.2f, 2);
  wall() = t + 5;
  // The peaks are let go by a draw, not by the clock itself, so each time step needs a redraw
  // before its check.
  redraw();
  EXPECT_EQ(vu->getPeakA(), 0.8f);
  EXPECT_EQ(vu->getPeakB(), 0.6f);
  wall() = t + 6;
  redraw();
  EXPECT_EQ(vu->getPeakA(), 0.1f);
  EXPECT_EQ(vu->getPeakB(), 0.2f);

  // Until clicked: any time later still held; a left click drops it, a right click does not.
  vu->setMeterMode(MeterMode::pack(MeterMode::kScaleFS, MeterMode::kHoldUntilClicked) | 0xF0);
  // The 0xF0 added to the mode lies above the bits that hold the scale and hold mode, and must not
  // disturb either.
  EXPECT_EQ(vu->getHoldMode(), MeterMode::kHoldUntilClicked);
  // A high level followed by a lower one leaves peak and level apart, so the drop after the click
  // is visible and lands on 0.3 and 0.4.
  vu->setLevels(0.9f, 0.9f, 2);
  vu->setLevels(0.3f, 0.4f, 2);
  wall() += 1000;
  redraw();
  EXPECT_EQ(vu->getPeakA(), 0.9f);
  // The right press gets the same answer as the left one, so the return value does not tell them
  // apart; the peaks do.
  EXPECT_EQ(kit.down(box.left + 5, box.top + 5, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(vu->getPeakA(), 0.9f);
  EXPECT_EQ(kit.down(box.left + 5, box.top + 5, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(vu->getPeakA(), 0.3f);
  EXPECT_EQ(vu->getPeakB(), 0.4f);

  // Off: no peak lines, only the two pictures.
  vu->setMeterMode(MeterMode::pack(MeterMode::kScaleFS, MeterMode::kHoldOff));
  vu->setLevels(1.0f, 1.0f, 2);
  redraw();
  // With no line blended in, the peak's row must show the plain picture: a lit segment colour if
  // the row is odd, the grey gap if it is even.
  const int32_t row = meterPeakRow(1.0f, 7.0, 203);
  EXPECT_EQ(rgbAt(kit, box.left + 1, box.top + row),
            row % 2 == 1 ? opaqueWord(hsvToRgb(meterSegmentHue(row, 203), 1, 1)) : 0x181818u);
}

TEST_F(MeterTest, MicroMeterPixelsOneBarSegmentsAtTheLeftOnePeakLine) {
  auto* m = kit.add(new nMicroMeter(box, &kit.listener(), kGUIChannel1Meter, fontStrip()));
  EXPECT_EQ(m->getChannelCount(), 1);
  EXPECT_EQ(m->getMeterMode(), 0);
  EXPECT_TRUE(m->isTypeOf("nVU"));
  // The value goes to 0.5 and then down to 0.25 within the hold time, so the bar and the peak line
  // stand at different rows.
  m->setValue(0.5f);
  EXPECT_EQ(m->getValue(), 0.5f);
  EXPECT_EQ(m->getPeakA(), 0.5f);
  m->setValue(0.25f);
  redraw();
  const int32_t edge = meterBarTop(0.25f, 7.0, 203);
  // The fraction is cut after the box top is added, as a row of the frame, and the result is then
  // taken back to the meter's own rows. Cutting it in a different place could miss the line by one
  // row.
  const int32_t peak = int32_t(box.top + meterPeakRowExact(0.5f, 7.0, 203)) - box.top;
  for (int32_t y = 3; y < 201; y += 2) {
    if (y == peak) continue;
    SCOPED_TRACE(y);
    const uint32_t lit = opaqueWord(hsvToRgb(meterSegmentHue(y, 203), 1, 1));
    EXPECT_EQ(rgbAt(kit, box.left + 2, box.top + y), y >= edge ? lit : opaqueWord(kMeterSegmentOffColour));
    // No segment lines at the right edge.
    EXPECT_EQ(rgbAt(kit, box.right - 2, box.top + y), 0x181818u);
  }
  EXPECT_GE((rgbAt(kit, box.left + 2, box.top + peak) >> 16) & 0xFF, 0x80u);
  // The peak line is short: six pixels in from the left the same row is already background.
  EXPECT_EQ(rgbAt(kit, box.left + 6, box.top + peak), 0x181818u);
}

// The lit picture's segment colours for the check against Python's colorsys (see test_meters.cmake): a
// 203-row meter at full level, written as a PNG.
TEST_F(MeterTest, FullLevelPictureForTheColourCheck) {
  auto* vu = kit.add(new nVU(box, &kit.listener(), kGUIVU, nullptr));
  // Holding is off so that no red line covers a segment, and at the top level the bar starts at
  // row 3, so every segment row carries its pure hue.
  vu->setMeterMode(MeterMode::pack(0, MeterMode::kHoldOff));
  vu->setLevels(kMeterTopLevel, kMeterTopLevel, 2);
  redraw();
  EXPECT_FALSE(kit.writePng("meters/full-level-vu.png").empty());
}

TEST(MeterBadInput, TinyInvertedAndEmptyMetersDrawNothingOutsideThemselves) {
  // The heights run past the points where the law's height - 3 and the hue's height - 6 become
  // zero or negative, and the widths include a meter too narrow for two bars.
  for (int32_t h = 0; h <= 8; ++h) {
    for (int32_t w = 0; w <= 3; ++w) {
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      KitHarness kit(40, 40);
      auto* vu = kit.add(new nVU(CRect(10, 10, 10 + w, 10 + h), &kit.listener(), kGUIVU, fontStrip()));
      auto* micro =
          kit.add(new nMicroMeter(CRect(20, 10, 20 + w, 10 + h), &kit.listener(), 569, fontStrip()));
      // The same meters take each level in turn, so a peak kept from 1.0 or infinity is also drawn
      // in the later rounds.
      for (float level : {0.f, 1.f, kNaN, kInf, -1.f}) {
        vu->setLevels(level, level, 2);
        micro->setValue(level);
        kit.frame().invalid();
        kit.pump();
      }
      // A picture is made only when both sides are positive; an empty meter has to draw without
      // one.
      EXPECT_EQ(vu->getOffLayer() != nullptr, w > 0 && h > 0);
      // Nothing below or right of the meters.
      EXPECT_EQ(rgbAt(kit, 10, 10 + h + 4), rgbAt(kit, 35, 35));
    }
  }
  KitHarness kit(60, 60);
  // Right and bottom lie before left and top, so both sizes are -30 and must count as empty, not
  // as a large unsigned size.
  auto* inverted = kit.add(new nVU(CRect(40, 40, 10, 10), &kit.listener(), kGUIVU, fontStrip()));
  kit.frame().invalid();
  kit.pump();
  EXPECT_EQ(inverted->getOffLayer(), nullptr);
  releaseBitmapCache();
}

TEST(MeterBadInput, ACopyHasItsOwnPicturesAndMayGoFirst) {
  KitHarness kit(100, 100);
  auto* vu = kit.add(new nVU(CRect(0, 0, 40, 80), &kit.listener(), kGUIVU, fontStrip()));
  vu->setLevels(0.5f, 0.5f, 2);
  kit.frame().invalid();
  kit.pump();
  // The copy takes over the peak but needs its own layers. With shared ones, the first of the two
  // to go would release pictures the other still draws from.
  auto* copy = static_cast<nVU*>(vu->newCopy());
  EXPECT_EQ(copy->getPeakA(), 0.5f);
  EXPECT_NE(copy->getOffLayer(), vu->getOffLayer());
  copy->forget();
  // This meter has no listener and is never added to a frame, so the test holds its reference and
  // must call forget() itself.
  auto* micro = new nMicroMeter(CRect(0, 0, 10, 80), nullptr, 569, fontStrip());
  auto* microCopy = static_cast<nMicroMeter*>(micro->newCopy());
  EXPECT_EQ(microCopy->getChannelCount(), 1);
  // newCopy() has to build the derived class; a plain nVU would still survive the static_cast
  // above and be used as the wrong type.
  EXPECT_TRUE(dynamic_cast<nMicroMeter*>(microCopy) != nullptr);
  microCopy->forget();
  micro->forget();
  // The original is drawn again after its copy is gone, which is when a released shared picture
  // would be touched.
  kit.frame().invalid();
  kit.pump();
  releaseBitmapCache();
}

// ----- meterText -----

TEST_F(MeterTest, ReadoutTextsAndFreezing) {
  CDIB source(200, 400, 0);
  auto* text =
      kit.add(new meterText(CRect(20, 20, 62, 52), kGUIMasterMeter1, fontStrip(), &source, CPoint(47, 320)));
  EXPECT_TRUE(text->isTypeOf("meterText"));
  EXPECT_FALSE(text->isTypeOf("nVU"));
  EXPECT_STREQ(text->getText(), "-");
  // Unlike the meter's peak text, silence shows a dash here: 1e-7 is -140 dB and gets one, as do
  // negative values and NaN. 2.0 gives 6.02 dB, shown as 6.0.
  const std::vector<std::pair<float, const char*>> table = {
      {1e-7f, "-"}, {0.5f, "-6.0"}, {-0.5f, "-"}, {1.0f, "0.0"}, {kNaN, "-"}, {kInf, "18.1"}, {2.0f, "6.0"}};
  for (const auto& [v, expected] : table) {
    text->setValue(v);
    EXPECT_STREQ(text->getText(), expected) << v;
  }
  text->setValue(0.5f);
  // The press is answered as handled without declining further events, because the release that
  // ends the freeze must still reach the view.
  EXPECT_EQ(kit.down(30, 30, kLButton), kMouseEventHandled);
  EXPECT_TRUE(text->isFrozen());
  // A value that arrives while frozen leaves the text alone; the next one after the release is
  // shown again.
  text->setValue(1.0f);
  EXPECT_STREQ(text->getText(), "-6.0");
  kit.move(31, 31, kLButton);
  kit.up(31, 31, kLButton);
  EXPECT_FALSE(text->isFrozen());
  text->setValue(1.0f);
  EXPECT_STREQ(text->getText(), "0.0");
  // A right press does not freeze it.
  kit.down(30, 30, kRButton);
  EXPECT_FALSE(text->isFrozen());
  kit.up(30, 30, kRButton);
  redraw();
  // White text somewhere in the middle, over the background's black.
  bool white = false;
  // Where the glyphs fall is not fixed here: one pixel with its three channels above half is
  // enough.
  for (uint32_t p : kit.pixels(CRect(20, 20, 62, 52)))
    white = white || ((p & 0xFF) > 0x80 && ((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) > 0x80);
  EXPECT_TRUE(white);
}

TEST(MeterBadInput, AReadoutOverASourceSmallerThanItsBlockCopiesWhatOverlaps) {
  KitHarness kit(100, 100);
  CDIB source(10, 10, 0);
  // The fill goes by the stride, so it covers whole rows however wide they are stored.
  std::memset(source.pixels(), 0x40, std::size_t(source.stride()) * 10);
  auto* text = kit.add(new meterText(CRect(0, 0, 40, 30), 541, nullptr, &source, CPoint(5, 5)));
  // A view of zero width and negative height, with no font, no source and an origin far outside,
  // has nothing to copy and must still draw and take values.
  auto* none = kit.add(new meterText(CRect(50, 50, 50, 40), 542, nullptr, nullptr, CPoint(-5, 900)));
  text->setValue(0.5f);
  none->setValue(0.5f);
  kit.frame().invalid();
  kit.pump();
  // From origin (5, 5) a 10 x 10 source has 5 x 5 pixels left, so pixels 0 to 4 are copied and (5,
  // 5) keeps the black.
  EXPECT_EQ(rgbAt(kit, 0, 0), 0x404040u);
  EXPECT_EQ(rgbAt(kit, 4, 4), 0x404040u);
  EXPECT_EQ(rgbAt(kit, 5, 5), 0u);
  auto* copy = static_cast<meterText*>(text->newCopy());
  EXPECT_STREQ(copy->getText(), "-6.0");
  copy->forget();
}

// ----- meterFader -----

TEST(MeterFaderButtons, PressesAndMovesAsTheKitSliderReceivesThem) {
  // A press of -1 means a reset in place of a drag, and 0 means the slider sees no button. The
  // move column differs after a reset press, where just the left button remains.
  struct Case {
    const char* what;
    CButtonState buttons;
    int32_t press;
    int32_t move;
  };
  const std::vector<Case> defaults = {
      {"left", kLButton, kLButton, kLButton},
      {"left + fine", kLButton | kShift, kLButton | kShift, kLButton | kShift},
      {"fine alone", kShift, kShift, kShift},
      {"left + alternate", kLButton | kAlt, kLButton | kAlt, kLButton | kAlt},
      {"left + fine + alternate", kLButton | kShift | kAlt, kLButton | kShift | kAlt,
       kLButton | kShift | kAlt},
      {"left + reset", kLButton | kControl, -1, kLButton},
      {"reset alone", kControl, 0, 0},
      {"double-click", kLButton | kDoubleClick, -1, kLButton},
      {"right", kRButton, 0, 0},
      {"left + Apple", kLButton | kApple, kLButton, kLButton},
  };
  // The masks are shared by the whole program, so the test sets the defaults first and puts them
  // back at its end; the checks between do not return early.
  ModifierMasks::set(ModifierMasks::kDefaultFine, ModifierMasks::kDefaultAlternate,
                     ModifierMasks::kDefaultReset);
  for (const Case& c : defaults) {
    EXPECT_EQ(meterFaderPressButtons(c.buttons), c.press) << c.what;
    EXPECT_EQ(meterFaderMoveButtons(c.buttons), c.move) << c.what;
  }
  // Swapped keys: Control fine, Shift alternate, Alt reset.
  ModifierMasks::set(kControl, kShift, kAlt);
  // The kit slider knows Shift as fine and Alt as alternate, so the user's own keys are rewritten
  // to those: with Control chosen as fine, left + Control reaches the slider as left + Shift.
  const std::vector<Case> swapped = {
      {"left + Control (fine)", kLButton | kControl, kLButton | kShift, kLButton | kShift},
      {"left + Shift (alternate)", kLButton | kShift, kLButton | kAlt, kLButton | kAlt},
      {"left + Alt (reset)", kLButton | kAlt, -1, kLButton},
  };
  for (const Case& c : swapped) {
    EXPECT_EQ(meterFaderPressButtons(c.buttons), c.press) << c.what;
    EXPECT_EQ(meterFaderMoveButtons(c.buttons), c.move) << c.what;
  }
  ModifierMasks::set(ModifierMasks::kDefaultFine, ModifierMasks::kDefaultAlternate,
                     ModifierMasks::kDefaultReset);
}

EditorHarness::Options withVGEditor() {
  EditorHarness::Options options;
  // The harness calls this with the effect it has made, so the editor is bound to that effect and
  // not to one known here.
  options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
    return std::make_unique<VGEditor>(&effect);
  };
  return options;
}

TEST(MeterFaderOnAnEffect, ResetsTheGainToItsDefaultInOneBalancedGestureAndDrags) {
  EditorHarness harness(withVGEditor());
  Plug& effect = harness.addEffect(2);
  auto* editor = harness.vgEditor();
  ASSERT_NE(editor, nullptr);
  KitHarness& kit = harness.viewFrame(100, 300);
  CBitmap* handle = getBitmap(607);
  // The rows and values below assume a handle 15 high: the fader is 162 high, which leaves 147
  // rows of travel.
  ASSERT_EQ(handle->getHeight(), 15);
  auto* fader = kit.add(new meterFader(CRect(13, 53, 40, 215), editor, kGain, handle));
  EXPECT_TRUE(fader->isTypeOf("CSlider"));
  EXPECT_EQ(fader->getStyle(), 66);
  EXPECT_FALSE(fader->getFreeClick());
  EXPECT_EQ(fader->getZoomFactor(), 10.f);
  EXPECT_EQ(fader->getRangeHandle(), 162 - 15);
  const float standard = effect.getParameterDefault(kGain);
  fader->setDefaultValue(standard);
  // View and effect both start away from the default, so the reset has to change the two of them
  // to pass.
  fader->setValue(0.1f);
  effect.setParameter(kGain, 0.1f);
  // The handle at 0 lies inside the fader, and a press on it drags.
  fader->setValue(0.f);
  EXPECT_EQ(fader->handleRect(), CRect(13, 200, 40, 215));
  fader->setValue(0.1f);
  kit.clearRecords();

  const CRect h = fader->handleRect();
  kit.click(h.left + 5, h.top + 5, kLButton | kDoubleClick);
  EXPECT_EQ(effect.getParameter(kGain), standard);
  ASSERT_NE(kit.editor(), nullptr);
  // In each pair true opens a gesture on the parameter and false closes it.
  const std::vector<testsupport::RecordingEditor::Call> once = {{true, kGain}, {false, kGain}};
  EXPECT_EQ(kit.editor()->calls, once);
  EXPECT_TRUE(kit.gesturesBalanced());

  kit.editor()->calls.clear();
  fader->setValue(0.1f);
  const CRect h2 = fader->handleRect();
  kit.click(h2.left + 5, h2.top + 5, kLButton | kControl);
  EXPECT_EQ(fader->getValue(), standard);
  EXPECT_EQ(kit.editor()->calls, once);

  // A plain drag upwards on the handle raises the gain; with the fine key a tenth as far.
  fader->setValue(0.1f);
  const CRect h3 = fader->handleRect();
  kit.drag(CPoint(h3.left + 5, h3.top + 5), CPoint(h3.left + 5, h3.top - 45));
  // The handle stands on whole pixels: from row int(147 x 0.9) up 50.
  EXPECT_NEAR(fader->getValue(), 1.f - (int(147 * 0.9) - 50) / 147.f, 1e-5);
  const float coarse = fader->getValue();
  const CRect h4 = fader->handleRect();
  kit.drag(CPoint(h4.left + 5, h4.top + 5), CPoint(h4.left + 5, h4.top - 45), kLButton | kShift);
  // The zoom factor of 10 turns the 50 rows into 5, a rise of 5 / 147 = 0.034.
  EXPECT_NEAR(fader->getValue(), coarse + 5.f / 147.f, 1e-4);
  // Drawn with its highlight frame over the kit slider's picture.
  fader->setHighlight(true, CColor(0, 255, 0, 255));
  kit.frame().invalid();
  kit.pump();
  EXPECT_EQ(kit.pixel(13, 53) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(kit.pixel(13, 150) & 0xFFFFFFu, 0x00FF00u);
  // A press off the handle does nothing (no free click).
  const float before = fader->getValue();
  // The value is now about 0.476, which puts the handle near rows 130 to 145 of the frame; row 205
  // is inside the fader but well clear of it.
  kit.click(20, 205);
  EXPECT_EQ(fader->getValue(), before);
  EXPECT_TRUE(kit.gesturesBalanced());
}

}  // namespace

namespace {

TEST(MeterLayers, ResizingMakesThePicturesAgainAtTheNewSize) {
  KitHarness kit(120, 120);
  auto* vu = kit.add(new nVU(CRect(0, 0, 30, 60), &kit.listener(), kGUIVU, getBitmap(101)));
  // Nothing is built by the constructor: the pictures are marked stale and made at the first draw.
  EXPECT_TRUE(vu->isBackgroundStale());
  kit.frame().invalid();
  kit.pump();
  ASSERT_NE(vu->getOffLayer(), nullptr);
  EXPECT_EQ(vu->getOffLayer()->width(), 30);
  // The layers are two rows taller than the view, 62 for 60 here and 102 for 100 after the resize.
  EXPECT_EQ(vu->getOffLayer()->height(), 62);
  EXPECT_FALSE(vu->isScaleDirty());
  // The resize just marks the scale; the new layers come with the next draw, so their size is read
  // after the pump.
  vu->setViewSize(CRect(0, 0, 50, 100));
  EXPECT_TRUE(vu->isScaleDirty());
  kit.frame().invalid();
  kit.pump();
  EXPECT_EQ(vu->getLitLayer()->width(), 50);
  EXPECT_EQ(vu->getLitLayer()->height(), 102);
  vu->setMeterMode(MeterMode::kScaleK20);
  EXPECT_EQ(vu->getScaleOffset(), 20);
  // A new scale moves the labels and ticks, so it marks the scale for redrawing just as a new size
  // does.
  EXPECT_TRUE(vu->isScaleDirty());
  releaseBitmapCache();
}

}  // namespace
