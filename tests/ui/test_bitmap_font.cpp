// The strip font: glyph widths measured from the strip, the character map, drawing with clipping and
// colour, and string widths. The strips here are drawn by the test with known glyph widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"

namespace {

// The ink width the test gives glyph i of a strip with cells of `cell` pixels: 1..cell, varying.
int inkWidth(int i, int cell) { return 1 + (i * 5 + 2) % cell; }

// A strip of `width` x `height` with glyph i inked (white 254, as a decoded opaque PNG stores it) in its
// first inkWidth(i) columns. A column of green alone after the ink shows that only blue is measured.
CDIB* makeStrip(int width, int height, int cell, const std::vector<int>& blank = {}) {
  auto* strip = new CDIB(width, height, 1);
  const int glyphs = width / cell;
  for (int i = 0; i < glyphs; ++i) {
    if (std::find(blank.begin(), blank.end(), i) != blank.end()) continue;
    const int w = inkWidth(i, cell);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = strip->pixelAt(i * cell + x, y);
        // A glyph-shaped pattern: every column has ink in some row, each row differs.
        const uint8_t v = ((x + y) % 3 == 0 || x == w - 1) ? 254 : uint8_t(40 * (y % 4));
        p[0] = p[1] = p[2] = v, p[3] = 255;
      }
    if (w < cell)
      for (int y = 0; y < height; ++y) strip->pixelAt(i * cell + w, y)[1] = 200;
  }
  return strip;
}

struct StripFixture {
  StripFixture(int width, int height, int cell, const std::vector<int>& blank = {})
      : strip(makeStrip(width, height, cell, blank)), font(strip) {}
  ~StripFixture() { strip->forget(); }
  CDIB* strip;
  BitmapFont font;
};

int glyphIndex(char c) { return int(std::strchr(kBitmapFontGlyphOrder, c) - kBitmapFontGlyphOrder); }

}  // namespace

TEST(BitmapFont, StripHeightChoosesTheCellsAndWidthsAreMeasuredFromBlue) {
  struct Case {
    int width, height, cell, spacing, glyphHeight, glyphs;
  };
  const Case cases[] = {
      {476, 9, 7, 1, 9, 68},    // the small strip: no ":" and "/"
      {621, 11, 9, 2, 11, 69},  // the large strip: no "/"
      {700, 12, 7, 1, 9, 70},   // any other height reads as the small strip
      {476, 5, 7, 1, 5, 68},    // a strip lower than its cells draws only the rows it has
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    StripFixture f(c.width, c.height, c.cell);
    EXPECT_EQ(f.font.getCellWidth(), c.cell);
    EXPECT_EQ(f.font.getSpacing(), c.spacing);
    EXPECT_EQ(f.font.getGlyphHeight(), c.glyphHeight);
    EXPECT_EQ(f.font.getGlyphCount(), c.glyphs);
    EXPECT_EQ(f.font.getSpaceWidth(), 3);
    EXPECT_FALSE(f.font.isFixedWidth());
    for (int i = 0; i < c.glyphs; ++i) ASSERT_EQ(f.font.getGlyphWidth(i), inkWidth(i, c.cell)) << i;
    for (int i = 0; i < c.glyphs; ++i) ASSERT_EQ(f.font.glyphOf(kBitmapFontGlyphOrder[i]), i);
    EXPECT_EQ(f.font.glyphOf(' '), 0);
    EXPECT_EQ(f.font.glyphOf('!'), 255);
    EXPECT_EQ(f.font.glyphOf('\xE9'), 255);  // bytes above 127 index the map as unsigned
  }
}

TEST(BitmapFont, StringWidthAddsGlyphsSpacesAndSpacing) {
  StripFixture small(476, 9, 7), large(621, 11, 9);
  const int one = inkWidth(glyphIndex('1'), 7), two = inkWidth(glyphIndex('2'), 7);
  EXPECT_EQ(small.font.getStringWidth("1 2"), one + 1 + 3 + 1 + two + 1);
  EXPECT_EQ(small.font.getStringWidth(":"), 0);  // no glyph in the small strip
  EXPECT_EQ(large.font.getStringWidth(":"), inkWidth(glyphIndex(':'), 9) + 2);
  EXPECT_EQ(large.font.getStringWidth("/"), 0);
  EXPECT_EQ(small.font.getStringWidth("\xC3\xA9!"), 0);
  EXPECT_EQ(small.font.getStringWidth(""), 0);
  EXPECT_EQ(small.font.getStringWidth(nullptr), 0);
  small.font.setSpaceWidth(0);
  EXPECT_EQ(small.font.getStringWidth("  "), 2);
  small.font.setFixedWidth(true);
  EXPECT_EQ(small.font.getStringWidth("1.1"), 3 * (7 + 1));

  // A missing strip, or one without pixels, measures only spaces and draws nothing.
  CDIB empty(0, 0, 1);
  for (const CDIB* strip : {static_cast<const CDIB*>(nullptr), static_cast<const CDIB*>(&empty)}) {
    BitmapFont font(strip);
    EXPECT_EQ(font.getGlyphCount(), 0);
    EXPECT_EQ(font.getStringWidth("12 a"), 3 + 1);
    CDIB canvas(10, 10, 0);
    EXPECT_EQ(font.drawString(canvas, 0, 0, "12 a", 0xFFFFFF, 1.0f), 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(canvas.pixelAt(x, y)[0], 0);
  }
}

TEST(BitmapFont, DrawnGlyphBlendsTheStripAsCoverage) {
  StripFixture f(476, 9, 7);
  const int g = glyphIndex('A'), w = inkWidth(g, 7);
  struct Case {
    const char* name;
    uint32_t colour;  // blue in the low byte
    float opacity;
    uint8_t background;
  };
  const Case cases[] = {
      {"white on black", 0xFFFFFF, 1.0f, 0},
      {"blue on grey at half", 0x0000FF, 0.5f, 100},
      {"black on white", 0x000000, 1.0f, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB canvas(20, 12, 0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        uint8_t* p = canvas.pixelAt(x, y);
        p[0] = p[1] = p[2] = c.background, p[3] = 77;
      }
    EXPECT_EQ(f.font.drawChar(canvas, 3, 2, 'A', c.colour, c.opacity), w + 1);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        const uint8_t* p = canvas.pixelAt(x, y);
        const bool inGlyph = x >= 3 && x < 3 + w && y >= 2 && y < 11;
        for (int ch = 0; ch < 3; ++ch) {
          int expected = c.background;
          if (inGlyph) {
            const float s = f.strip->pixelAt(g * 7 + x - 3, y - 2)[ch];
            const float target = float((c.colour >> (8 * ch)) & 255);
            expected = int(s * (c.opacity / 255.0f) * (target - c.background) + c.background);
          }
          ASSERT_EQ(p[ch], expected) << x << "," << y << " channel " << ch;
        }
        ASSERT_EQ(p[3], 77);  // alpha stays
      }
  }
  // White at full opacity over black reproduces the strip: 254 where it is white.
  CDIB canvas(20, 12, 0);
  f.font.drawChar(canvas, 0, 0, 'A', 0xFFFFFF, 1.0f);
  EXPECT_EQ(canvas.pixelAt(0, 0)[2], 254);
}

TEST(BitmapFont, GlyphsAreClippedToTheDestination) {
  StripFixture f(476, 9, 7);
  const int g = glyphIndex('Q'), w = inkWidth(g, 7);
  ASSERT_GE(w, 4);
  struct Case {
    const char* name;
    int x, y;
    int advance;
    int firstColumn, columns;  // destination columns written, and the source column they start from
    int firstRow, rows;        // destination rows written
  };
  const Case cases[] = {
      {"inside", 2, 1, w + 1, 2, w, 1, 9},
      {"two columns off the left", -2, 1, w - 2 + 1, 0, w - 2, 1, 9},
      {"wholly off the left", -w, 1, 0, 0, 0, 0, 0},
      {"past the right edge", 8, 1, (10 - 8) + 1, 8, 2, 1, 9},
      {"beyond the row", 11, 1, 0, 0, 0, 0, 0},
      {"below the bottom", 1, 4, w + 1, 1, w, 4, 2},
      {"above the top", 1, -6, w + 1, 1, w, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB canvas(10, 6, 0);
    EXPECT_EQ(f.font.drawChar(canvas, c.x, c.y, 'Q', 0xFFFFFF, 1.0f), c.advance);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool written =
            x >= c.firstColumn && x < c.firstColumn + c.columns && y >= c.firstRow && y < c.firstRow + c.rows;
        const int sx = x - c.x, sy = y - c.y;  // the glyph's own column and row
        const int expected = written ? f.strip->pixelAt(g * 7 + sx, sy)[0] : 0;
        ASSERT_EQ(canvas.pixelAt(x, y)[0], expected) << x << "," << y;
      }
  }
  // A short strip is read only as far as its rows go, also when drawing on a taller canvas.
  StripFixture shortStrip(476, 4, 7);
  CDIB canvas(10, 10, 0);
  shortStrip.font.drawChar(canvas, 0, 0, 'Q', 0xFFFFFF, 1.0f);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.pixelAt(x, 4)[0], 0);
}

TEST(BitmapFont, SpacesMissingGlyphsAndFixedWidth) {
  StripFixture f(476, 9, 7, {glyphIndex('q')});
  CDIB canvas(40, 10, 0);
  EXPECT_EQ(f.font.drawChar(canvas, 0, 0, ' ', 0xFFFFFF, 1.0f), 3 + 1);
  EXPECT_EQ(f.font.drawChar(canvas, 0, 0, ':', 0xFFFFFF, 1.0f), 0);
  EXPECT_EQ(f.font.drawChar(canvas, 0, 0, '\xFF', 0xFFFFFF, 1.0f), 0);
  // A blank cell measures 1 and draws nothing visible.
  EXPECT_EQ(f.font.getGlyphWidth(glyphIndex('q')), 1);
  EXPECT_EQ(f.font.drawChar(canvas, 0, 0, 'q', 0xFFFFFF, 1.0f), 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.pixelAt(x, y)[0], 0);

  // Fixed width: the whole cell is drawn, the glyph centred in it, and the advance is the cell's.
  const int g = glyphIndex('1'), w = inkWidth(g, 7);
  f.font.setFixedWidth(true);
  EXPECT_EQ(f.font.drawChar(canvas, 10, 0, '1', 0xFFFFFF, 1.0f), 7 + 1);
  const int shift = (7 - w) / 2;
  for (int x = 0; x < w; ++x)
    EXPECT_EQ(canvas.pixelAt(10 + shift + x, 0)[0], f.strip->pixelAt(g * 7 + x, 0)[0]);
  // The last glyph clipped on the left still reads nothing past the strip's end.
  const char last = kBitmapFontGlyphOrder[f.font.getGlyphCount() - 1];
  f.font.drawChar(canvas, -3, 0, last, 0xFFFFFF, 1.0f);
}

TEST(BitmapFont, DrawStringTakesTheUsualColourOrderAndAdvancesByEachGlyph) {
  StripFixture f(476, 9, 7);
  CDIB byString(60, 10, 0), byChar(60, 10, 0);
  const char* text = "a1 b%";
  // 0x0000FF is red in the usual order; the glyph drawing takes it as blue-low 0xFF0000.
  const int advance = f.font.drawString(byString, 2, 1, text, 0x0000FF, 1.0f);
  EXPECT_EQ(advance, f.font.getStringWidth(text));
  int x = 2;
  for (const char* p = text; *p; ++p) x += f.font.drawChar(byChar, x, 1, *p, 0xFF0000, 1.0f);
  EXPECT_EQ(x - 2, advance);
  int red = 0;
  for (int y = 0; y < 10; ++y)
    for (int i = 0; i < 60; ++i) {
      const uint8_t* a = byString.pixelAt(i, y);
      const uint8_t* b = byChar.pixelAt(i, y);
      for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(a[ch], b[ch]);
      EXPECT_EQ(a[0], 0);
      red += a[2] != 0;
    }
  EXPECT_GT(red, 0);
}

TEST(BitmapFont, GeneratedStripsMeasureTheInkTheirCellsHold) {
  struct Case {
    int number, width, height, cell, spacing, glyphs;
    bool hasColon;
  };
  const Case cases[] = {{101, 476, 9, 7, 1, 68, false}, {102, 621, 11, 9, 2, 69, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const CDIB* strip = getBitmap(c.number);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->pixels(), nullptr) << "skin " << c.number << " is missing";
    ASSERT_EQ(strip->width(), c.width);
    ASSERT_EQ(strip->height(), c.height);
    const BitmapFont font(strip);
    EXPECT_EQ(font.getCellWidth(), c.cell);
    EXPECT_EQ(font.getSpacing(), c.spacing);
    EXPECT_EQ(font.getGlyphCount(), c.glyphs);
    EXPECT_EQ(font.glyphOf(':') != 255, c.hasColon);
    EXPECT_EQ(font.glyphOf('/'), 255);

    // Read independently from the kit's own decoding of the PNG: a glyph ends at the last column of its
    // cell with any blue; every glyph of the strip has ink.
    const VSTGUI::CBitmap decoded(c.number);
    ASSERT_EQ(decoded.getWidth(), c.width);
    for (int g = 0; g < c.glyphs; ++g) {
      int last = 0;
      for (int x = 0; x < c.cell; ++x)
        for (int y = 0; y < c.height; ++y)
          if (decoded.getBits()[y * decoded.getStride() + 4 * (g * c.cell + x)] != 0) last = x + 1;
      ASSERT_GT(last, 0) << "glyph " << kBitmapFontGlyphOrder[g] << " has no ink";
      EXPECT_EQ(font.getGlyphWidth(g), last) << "glyph " << kBitmapFontGlyphOrder[g];
    }
    // Proportional: the narrow glyphs are narrower than the wide ones.
    for (char narrow : {'1', 'i', 'l', '.'})
      for (char wide : {'M', 'W', 'm', '%'})
        EXPECT_LT(font.getGlyphWidth(font.glyphOf(narrow)), font.getGlyphWidth(font.glyphOf(wide)))
            << narrow << " vs " << wide;
    // "1 2" advances by both glyphs, the space and three spacings.
    EXPECT_EQ(font.getStringWidth("1 2"), font.getGlyphWidth(font.glyphOf('1')) + c.spacing + 3 + c.spacing +
                                              font.getGlyphWidth(font.glyphOf('2')) + c.spacing);
    // White at full opacity over black reproduces the strip, whose white is stored as 254.
    CDIB canvas(20, c.height, 0);
    font.drawChar(canvas, 0, 0, '8', 0xFFFFFF, 1.0f);
    int brightest = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < 20; ++x) {
        const int g = font.glyphOf('8');
        ASSERT_EQ(canvas.pixelAt(x, y)[1],
                  x < font.getGlyphWidth(g) ? strip->pixelAt(g * c.cell + x, y)[1] : 0);
        brightest = std::max<int>(brightest, canvas.pixelAt(x, y)[1]);
      }
    EXPECT_EQ(brightest, 254);
  }
  releaseBitmapCache();
}
