// The value widgets' arithmetic apart from any frame: knob frames, the text placement of the three display
// modes with the skin's strip font, entry texts, colours, slider label rectangles, the wheel and drag steps
// and the clipped block copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/gui/CKnob.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQKnob.h"
#include "ui/framework/CEQSlider.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/ValueText.h"

using namespace VSTGUI;

namespace {

// NaN compares false with everything, so a plain min/max clamp can let it through, whereas an
// infinity orders normally and clamps to an end. The tables below use both because they exercise
// different paths.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The expected frames follow (value - 0.5) x 270, truncated towards zero, with 360 added when the
// result is negative. So 0.25 gives -67.5, then -67, then frame 293, while 0.75 gives 67. Rounding
// or flooring instead would shift some of these frames by one.
TEST(KnobFrame, AngleOfTheValueWithNegativeAnglesFromTheEnd) {
  struct Case {
    float value;
    int32_t frame;
  };
  const Case cases[] = {
      {0.f, 225},
      {0.5f, 0},
      {1.f, 135},
      {0.25f, 293},
      {0.75f, 67},
      {0.499f, 0},
      // Values outside 0..1 and NaN: clamped (NaN as 0), so the frame is always a strip row.
      {1.5f, 135},
      {1.9f, 135},
      {-0.9f, 225},
      {kNaN, 225},
      {kInf, 135},
      {-kInf, 225}};
  for (const Case& c : cases) {
    // (0.499 - 0.5) x 270 = -0.27 truncates towards zero: frame 0, not 359.
    const int32_t frame = knobFrameOfValue(c.value);
    EXPECT_EQ(frame, c.frame) << c.value;
    EXPECT_TRUE(frame >= 0 && frame < 360) << c.value;
  }
}

// Knob and slider filter the buttons differently: the right button becomes a fine left drag on a
// knob but maps to 0 on a slider. In both, Shift is the one modifier that survives. A middle
// button alone gives 0, and Shift without a button stays Shift.
TEST(KnobButtons, RightIsFineLeftAndTheFineModifierAddsShift) {
  struct Case {
    CButtonState in, out;
  };
  const Case cases[] = {{kLButton, kLButton},
                        {kRButton, kLButton | kShift},
                        {kLButton | kShift, kLButton | kShift},
                        {kLButton | kControl, kLButton},  // Control never reaches the kit (no reset there)
                        {kLButton | kAlt | kApple, kLButton},
                        {kMButton, 0},
                        {kShift, kShift}};
  for (const Case& c : cases) EXPECT_EQ(knobButtons(c.in), c.out) << c.in;
  // The slider maps the right button to nothing.
  EXPECT_EQ(sliderButtons(kRButton), 0);
  EXPECT_EQ(sliderButtons(kLButton | kShift | kControl | kAlt), kLButton | kShift);
}

// Expected positions are computed from widths measured with the same font, so the tests check the
// placement rules and not particular glyph sizes. Googletest builds a new fixture for each test,
// so the three flags start false every time.
class StripFont : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion in SetUp makes googletest skip the test body, so a missing strip is
    // reported here and no test goes on to use an unset font.
    strip = std::make_unique<CDIB>(101);
    ASSERT_NE(strip->pixels(), nullptr) << "the skin's font strip 101";
    font = std::make_unique<BitmapFont>(strip.get());
    font->setSpaceWidth(0);  // as in the number modes
  }
  // The three flags come from the fixture's members and not from parameters, so a test sets them
  // before calling this. The text colour is an arbitrary value that differs from the number and
  // unit colours, which lets a test tell plain text from a split number.
  ValueTextPlacement place(const char* text, int32_t mode, int32_t width, int32_t height = 11) {
    ValueTextInput in;
    in.text = text;
    in.displayMode = mode;
    in.width = width;
    in.height = height;
    in.asNote = asNote;
    in.numberOnly = numberOnly;
    in.shortenToFit = shortenToFit;
    in.textColour = 0x123456;
    ValueTextPlacement out;
    placeValueText(in, *font, out);
    return out;
  }
  int32_t w(const char* text) const { return font->getStringWidth(text); }

  // Members are destroyed in reverse order, so the strip must stay declared before the font that
  // is built on its raw pointer.
  std::unique_ptr<CDIB> strip;
  std::unique_ptr<BitmapFont> font;
  bool asNote = false, numberOnly = false, shortenToFit = false;
};

// The unit is given up in steps: with its blank, without the blank, its first letter only, then
// nothing. A run that exactly equals the width still fits. Since the blank is one pixel wide, the
// widths for " kHz" and "kHz" are adjacent, and one pixel less again leaves "k".
TEST_F(StripFont, NumberAndUnitShortenInThreeStepsWhenTooWide) {
  const int32_t number = w("12.5"), blank = w(" "), kHz = w("kHz"), k = w("k");
  ASSERT_EQ(blank, 1) << "a blank advances by the spacing alone";
  struct Case {
    int32_t width;
    const char* unit;  // null: the number alone
  };
  const Case cases[] = {{number + blank + kHz + 6, " kHz"},
                        {number + blank + kHz, " kHz"},
                        {number + kHz, "kHz"},
                        {number + kHz - 1, "k"},
                        {number + k, "k"},
                        {number + k - 1, nullptr},
                        {number - 3, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    const ValueTextPlacement p = place("12.5 kHz", kDisplayNumberUnit, c.width);
    EXPECT_EQ(p.y, 2);
    EXPECT_FALSE(p.boxed);
    EXPECT_STREQ(p.runs[0].text, "12.5");
    EXPECT_EQ(p.runs[0].colour, kValueNumberColour);
    if (c.unit == nullptr) {
      ASSERT_EQ(p.count, 1);
      // The number is never cut, so its x may go negative: at width number - 3 it is -3 / 2, which
      // truncates to -1.
      EXPECT_EQ(p.runs[0].x, (c.width - number) / 2);
    } else {
      ASSERT_EQ(p.count, 2);
      // The unit's width includes its leading blank where there is one, so the pair is centred as
      // a whole and the unit starts exactly where the number's advance ends.
      const int32_t total = number + w(c.unit);
      EXPECT_STREQ(p.runs[1].text, c.unit);
      EXPECT_EQ(p.runs[0].x, (c.width - total) / 2);
      EXPECT_EQ(p.runs[1].x, p.runs[0].x + number);
      EXPECT_EQ(p.runs[1].colour, kValueUnitColour);
    }
  }
}

// Boxed mode needs the text to be strictly narrower than the width, unlike the number and unit
// mode, where equal still fits. At total + 1 the centred x is 1 / 2 = 0, and the shift of one
// pixel makes it 1. There are no intermediate steps here: the whole unit goes at once.
TEST_F(StripFont, BoxedModeMovesOneRightOrShowsTheNumberAlone) {
  const int32_t total = w("-3.50") + w(" dB");
  ValueTextPlacement p = place("-3.50 dB", kDisplayBoxed, total + 1);
  EXPECT_TRUE(p.boxed);
  ASSERT_EQ(p.count, 2);
  EXPECT_EQ(p.runs[0].x, 1);
  EXPECT_EQ(p.runs[1].x, 1 + w("-3.50"));
  EXPECT_STREQ(p.runs[1].text, " dB");
  p = place("-3.50 dB", kDisplayBoxed, total);  // not less than the width: the number alone, centred
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(p.runs[0].x, (total - w("-3.50")) / 2);
  EXPECT_EQ(p.runs[0].colour, kValueNumberColour);
}

TEST_F(StripFont, PlainTextIsCutCentredAndShortened) {
  struct Case {
    const char* text;
    int32_t mode;
    bool asNote, numberOnly, shortenToFit;
    int32_t width;
    const char* shown;
  };
  const Case cases[] = {
      {"Frequency", kDisplayText, false, false, false, 10, "Frequency"},  // too wide: centred, x negative
      {"Frequency", kDisplayText, false, false, true, 0, ""},
      {"-12.50 dB", kDisplayText, false, true, false, 80, "-12.50"},
      {"C#4", kDisplayNumberUnit, true, false, false, 40, "C#4"},  // a note name is plain text in any mode
      {"5 dB", 7, false, false, false, 40, "5 dB"},                // an unknown mode draws plain text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The fixture's flags outlive an iteration, so each case sets all three; otherwise one case's
    // setting would leak into the next.
    asNote = c.asNote, numberOnly = c.numberOnly, shortenToFit = c.shortenToFit;
    const ValueTextPlacement p = place(c.text, c.mode, c.width);
    ASSERT_EQ(p.count, 1);
    EXPECT_STREQ(p.runs[0].text, c.shown);
    EXPECT_EQ(p.runs[0].x, (c.width - w(c.shown)) / 2);
    EXPECT_EQ(p.runs[0].colour, 0x123456u);
  }
  shortenToFit = true, numberOnly = false, asNote = false;
  const int32_t width = w("Freq");
  ValueTextPlacement p = place("Frequency", kDisplayText, width);
  EXPECT_STREQ(p.runs[0].text, "Freq");
  EXPECT_EQ(p.runs[0].x, 0);
  // This is one pixel short of room for the next letter, so the text must stay at "Freq": a letter
  // is kept only when it fits completely.
  p = place("Frequency", kDisplayText, width + w("u") - 1);
  EXPECT_STREQ(p.runs[0].text, "Freq");
}

// Numbers and plain texts stop at 255 characters, and a unit at seven including its blank, hence "
// abcdef". The cut applies even where the text is far wider than the 40 pixels given. A null text
// gives an empty first run, not an unset one.
TEST_F(StripFont, OverlongTextsAndUnitsAreCut) {
  const std::string longText(300, '7');
  ValueTextPlacement p = place(longText.c_str(), kDisplayText, 40);
  EXPECT_EQ(std::strlen(p.runs[0].text), 255u);
  p = place((longText + " dB").c_str(), kDisplayNumberUnit, 40);
  EXPECT_EQ(std::strlen(p.runs[0].text), 255u);
  p = place("1 abcdefghij", kDisplayNumberUnit, 400);
  ASSERT_EQ(p.count, 2);
  EXPECT_STREQ(p.runs[1].text, " abcdef");
  p = place(nullptr, kDisplayNumberUnit, 40);
  EXPECT_STREQ(p.runs[0].text, "");
}

// Two conditions grey the number: being in a sheet without highlight, or being tinted while
// inactive. Only the first also dims the unit, so the tinted inactive rows keep 0xA68557 beside a
// grey number.
TEST(ValueTextColours, SheetGreysAndTint) {
  struct Case {
    bool inSheet, highlighted, tint, active;
    uint32_t number, unit;
  };
  const Case cases[] = {
      {false, false, false, false, 0xFFFFFF, 0xA68557}, {true, false, false, false, 0x888888, 0x7B6340},
      {true, true, false, false, 0xFFFFFF, 0xA68557},   {false, false, true, false, 0x888888, 0xA68557},
      {false, false, true, true, 0xFFFFFF, 0xA68557},   {true, true, true, false, 0x888888, 0xA68557}};
  for (const Case& c : cases) {
    const ValueTextColours colours = valueTextColours(c.inSheet, c.highlighted, c.tint, c.active);
    EXPECT_EQ(colours.number, c.number);
    EXPECT_EQ(colours.unit, c.unit);
  }
}

// Dropping the number skips leading digits, minus signs and blanks and stops at the first other
// character. That is why "-12 - Bass" becomes "Bass", but "12.5 kHz" keeps ".5 kHz". Number only
// works the other way round, and gives an empty text when there is no number in front.
TEST(EntryText, WithoutNumberAndNumberOnly) {
  struct Case {
    const char* shown;
    bool withoutNumber, numberOnly;
    const char* entry;
  };
  const Case cases[] = {{"03 Warm Vocal", true, false, "Warm Vocal"},
                        {"-12 - Bass", true, false, "Bass"},
                        {"12.5 kHz", true, false, ".5 kHz"},
                        {"-3.5 dB", false, true, "-3.5"},
                        {"12.5 kHz", false, false, "12.5 kHz"},
                        {"dB", false, true, ""},
                        {nullptr, false, false, ""}};
  for (const Case& c : cases) {
    char out[256];
    entryText(c.shown, c.withoutNumber, c.numberOnly, out);
    EXPECT_STREQ(out, c.entry) << (c.shown ? c.shown : "null");
  }
  // The callers' buffer holds 256 bytes, so 255 characters and the terminator fill it exactly.
  const std::string longText(400, 'x');
  char out[256];
  entryText(longText.c_str(), false, false, out);
  EXPECT_EQ(std::strlen(out), 255u);
}

// The label is 30 x 11. Horizontally the handle is at 10 + 2 + 80v, and the label sits to its
// right up to 0.5 and flips to its left above that: 0.5 gives 52 + 13 = 65, 0.51 gives 52 - 28 =
// 24. Vertically the label ends at the slider's left edge and its top is 23 + 80(1 - v), so larger
// values are higher. NaN counts as 0 and 7 as 1.
TEST(SliderLabel, RectangleBesideTheHandle) {
  struct Case {
    bool vertical;
    float v;
    CRect rect;
  };
  // Horizontal: slider (10, 20)-(110, 40), range 80, handle offset (2, 3), handle 20 high. Vertical: slider
  // (10, 20)-(30, 120), range 80, handle offset (0, 4).
  const Case cases[] = {{false, 0.5f, CRect(65, 21, 95, 32)},  {false, 0.51f, CRect(24, 21, 54, 32)},
                        {false, 0.f, CRect(25, 21, 55, 32)},   {false, 1.f, CRect(64, 21, 94, 32)},
                        {false, kNaN, CRect(25, 21, 55, 32)},  {false, 7.f, CRect(64, 21, 94, 32)},
                        {true, 0.f, CRect(-20, 103, 10, 114)}, {true, 1.f, CRect(-20, 23, 10, 34)},
                        {true, 0.5f, CRect(-20, 63, 10, 74)}};
  for (const Case& c : cases) {
    const CRect slider = c.vertical ? CRect(10, 20, 30, 120) : CRect(10, 20, 110, 40);
    const CPoint offset = c.vertical ? CPoint(0, 4) : CPoint(2, 3);
    EXPECT_EQ(sliderLabelRect(slider, c.vertical, 80, offset, 20, c.v), c.rect) << c.vertical << " " << c.v;
  }
  EXPECT_EQ(sliderLabelShowStyle(kSliderLabelOff), 2);
  EXPECT_EQ(sliderLabelShowStyle(kSliderLabelHover), 5);
  EXPECT_EQ(sliderLabelShowStyle(kSliderLabelOn), 0);
  // A mode outside the three known ones gives -1, which differs from every valid style, including
  // the 0 of the label that is on.
  EXPECT_EQ(sliderLabelShowStyle(3), -1);
}

// A wheel step adds distance x increment / 100, or / 1000 when fine: 0.5 + 1 x 4 / 100 = 0.54. A
// NaN in either the start or the distance ends at 0. A drag covers the full range in 400 pixels,
// or 4000 when fine, and y grows downwards, so dy = -40 raises the value by 0.1.
TEST(WheelAndDrag, StepsAndClamps) {
  struct Case {
    float start, distance, increment;
    bool fine;
    float result;
  };
  const Case wheel[] = {{0.5f, 1, 4, false, 0.54f},  {0.5f, 1, 4, true, 0.504f},
                        {0.5f, -2, 1, false, 0.48f}, {0.5f, 1, 0.1f, false, 0.501f},
                        {0.99f, 1, 4, false, 1.f},   {0.01f, -1, 4, false, 0.f},
                        {kNaN, 1, 4, false, 0.f},    {0.5f, kNaN, 4, false, 0.f}};
  for (const Case& c : wheel)
    EXPECT_NEAR(wheelStepValue(c.start, c.distance, c.increment, c.fine), c.result, 1e-6)
        << c.start << " " << c.distance;
  struct Drag {
    float start;
    int32_t dy;
    bool fine;
    float result;
  };
  const Drag drags[] = {{0.5f, -40, false, 0.6f}, {0.5f, -40, true, 0.51f}, {0.5f, 40, false, 0.4f},
                        {0.f, -400, false, 1.f},  {0.95f, -40, false, 1.f}, {0.02f, 40, false, 0.f}};
  for (const Drag& d : drags) EXPECT_NEAR(dragStepValue(d.start, d.dy, d.fine), d.result, 1e-6) << d.dy;
  // The right and bottom edges count as inside, so (10, 10) is a hit for a 10 x 10 rectangle.
  EXPECT_TRUE(insideEdgesInclusive(CRect(0, 0, 10, 10), CPoint(10, 10)));
  EXPECT_FALSE(insideEdgesInclusive(CRect(0, 0, 10, 10), CPoint(11, 5)));
  EXPECT_FALSE(insideEdgesInclusive(CRect(0, 0, 10, 10), CPoint(5, -1)));
}

TEST(PixelBlock, CopiesOnlyWhatLiesInBothBitmaps) {
  // Source 4 x 4 with pixel (x, y) holding 10 y + x + 1; destination 3 x 3 starting at 0.
  CDIB source(4, 4, 0);
  // Source values start at 1, so a 0 in a result marks a destination pixel that was not written.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.pixelAt(x, y)[0] = uint8_t(10 * y + x + 1);
  struct Case {
    int32_t destX, destY, sourceX, sourceY, width, height;
    const char* rows;  // the destination's blue bytes, row by row
  };
  // Clipping on one side must move the other side along. A source start of (-1, -2) puts source
  // pixel (0, 0) at destination (1, 2), and a destination x of -1 makes column 0 receive source
  // column 1. In the last case the columns to skip, the negated minimum, do not fit in 32 bits, so
  // the clipping needs wider arithmetic.
  const Case cases[] = {
      {0, 0, 0, 0, 3, 3, "1 2 3/11 12 13/21 22 23"},
      {0, 0, 2, 2, 3, 3, "23 24 0/33 34 0/0 0 0"},  // the source ends after two columns and rows
      {0, 0, -1, -2, 3, 3, "0 0 0/0 0 0/0 1 2"},    // a point outside the source
      {1, 1, 0, 0, 3, 3, "0 0 0/0 1 2/0 11 12"},    // the destination ends
      {-1, 0, 0, 0, 3, 1, "2 3 0/0 0 0/0 0 0"},
      {0, 0, 9, 9, 3, 3, "0 0 0/0 0 0/0 0 0"},
      {0, 0, 0, 0, -3, 3, "0 0 0/0 0 0/0 0 0"},
      {0, 0, std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 3,
       "0 0 0/0 0 0/0 0 0"},
  };
  for (const Case& c : cases) {
    // A new destination for each case keeps pixels copied by an earlier one out of the comparison.
    CDIB destination(3, 3, 0);
    copyPixelBlock(&destination, c.destX, c.destY, source.pixels(), source.stride(), 4, 4, c.sourceX,
                   c.sourceY, c.width, c.height);
    std::string rows;
    for (int y = 0; y < 3; ++y) {
      if (y > 0) rows += "/";
      for (int x = 0; x < 3; ++x) rows += (x > 0 ? " " : "") + std::to_string(destination.pixelAt(x, y)[0]);
    }
    EXPECT_EQ(rows, c.rows) << c.destX << "," << c.destY << " from " << c.sourceX << "," << c.sourceY;
  }
  // These two calls have no expectation after them: the test passes if an empty or null
  // destination simply returns.
  CDIB empty(0, 0, 0);
  copyPixelBlock(&empty, 0, 0, source.pixels(), source.stride(), 4, 4, 0, 0, 3, 3);
  copyPixelBlock(nullptr, 0, 0, source.pixels(), source.stride(), 4, 4, 0, 0, 3, 3);
}

}  // namespace
