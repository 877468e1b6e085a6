// The embedded skin images and the editor's font: present, at the sizes the views cut them by, and
// shaped the way the drawing code reads them.
#include <gtest/gtest.h>
#include <png.h>

// A private copy of stb_truetype (static functions), so it cannot clash with the one the editor's
// libraries carry; the parts this test leaves unused would otherwise warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/Resources.h"
#include "support/TestSupport.h"

namespace {

const char kGlyphOrder[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";

struct SkinSize {
  int number, width, height;
};

// Every skin the editor loads by number, at the size its users cut it by.
const SkinSize kSkins[] = {
    {101, 476, 9},  {102, 621, 11},  {212, 65, 162}, {401, 31, 32},   {402, 406, 29},
    {600, 65, 4},   {601, 65, 406},  {602, 65, 4},   {603, 34, 41},   {604, 59, 17},
    {605, 65, 414}, {606, 133, 420}, {607, 27, 15},  {608, 6, 1024},  {610, 28, 38},
    {611, 25, 38},  {612, 28, 38},   {613, 59, 38},  {614, 28, 38},   {700, 30, 30 * 360},
    {800, 64, 38},  {900, 1, 25},    {901, 181, 25}, {902, 400, 404}, {903, 244, 720},
};

// A decoded skin: straight RGBA, rows top-down, and what the file itself declared.
struct Decoded {
  int width = 0, height = 0;
  bool hasAlpha = false, hasColour = false, eightBit = false;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool decode(const ResourceEntry* resource, Decoded& out) {
  if (!resource) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, loadResource(resource), sizeofResource(resource)))
    return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  out.hasColour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  out.eightBit = (image.format & PNG_FORMAT_FLAG_LINEAR) == 0;
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

Decoded skin(int number) {
  Decoded d;
  EXPECT_TRUE(decode(findResource(number, "PNG"), d)) << "PNG " << number;
  return d;
}

// The bitmap-strip font's reading of a strip: cell i starts at column i × cell width, and a glyph is as
// wide as its last column whose blue bytes, summed over the glyph's rows, are not zero (at least 1).
struct StripFormat {
  int number, cellWidth, glyphHeight, spacing, glyphCount, capRows;
};
const StripFormat kStrips[] = {{101, 7, 9, 1, 68, 7}, {102, 9, 11, 2, 69, 8}};

int measuredWidth(const Decoded& strip, const StripFormat& f, int glyph) {
  int width = f.cellWidth;
  while (width > 1) {
    int sum = 0;
    for (int y = 0; y < f.glyphHeight; ++y) sum += strip.at(glyph * f.cellWidth + width - 1, y)[2];
    if (sum != 0) break;
    --width;
  }
  return width;
}

int glyphIndex(char c) { return static_cast<int>(std::strchr(kGlyphOrder, c) - kGlyphOrder); }

}  // namespace

TEST(SkinResources, EverySkinIsEmbeddedAsAnEightBitPngOfItsSize) {
  for (const SkinSize& s : kSkins) {
    SCOPED_TRACE("PNG " + std::to_string(s.number));
    Decoded d;
    ASSERT_TRUE(decode(findResource(s.number, "PNG"), d));
    EXPECT_EQ(d.width, s.width);
    EXPECT_EQ(d.height, s.height);
    EXPECT_TRUE(d.eightBit);
    EXPECT_TRUE(d.hasColour);
    // Not blank: something is drawn in every image.
    bool drawn = false;
    for (size_t i = 0; i + 3 < d.rgba.size() && !drawn; i += 4)
      drawn = d.rgba[i + 3] != 0 && (d.rgba[i] | d.rgba[i + 1] | d.rgba[i + 2]) != 0;
    EXPECT_TRUE(drawn);
  }
}

TEST(SkinResources, TwoStateButtonsShowDifferentImagesForOffAndOn) {
  // The movie buttons and the analyser switch show the upper 19-row image for off, the lower for on.
  for (int number : {610, 611, 612, 613, 614, 800}) {
    SCOPED_TRACE("PNG " + std::to_string(number));
    Decoded d = skin(number);
    ASSERT_EQ(d.height, 38);
    int differing = 0;
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < d.width; ++x) differing += std::memcmp(d.at(x, y), d.at(x, y + 19), 4) != 0;
    EXPECT_GT(differing, d.width * 19 / 4);
  }
}

TEST(SkinResources, RepeatedPiecesAreUniformSoTilingLeavesNoSeams) {
  // The views tile these row ranges (meter groups in steps of 264 rows, the text-mode strip texture
  // from its row 4 in steps of 154, the fader track to any length); any change down them would show as
  // a seam every tile.
  struct Range {
    int number, first, last;
  };
  for (const Range& r : {Range{605, 46, 309}, Range{606, 49, 312}, Range{212, 4, 157}, Range{608, 0, 1023}}) {
    SCOPED_TRACE("PNG " + std::to_string(r.number));
    Decoded d = skin(r.number);
    ASSERT_GT(d.height, r.last);
    for (int y = r.first + 1; y <= r.last; ++y)
      ASSERT_EQ(std::memcmp(d.at(0, y), d.at(0, r.first), static_cast<size_t>(d.width) * 4), 0)
          << "row " << y;
  }
}

TEST(SkinResources, FontStripsAreOpaqueGreyGlyphsThatMeasureToTheirInk) {
  for (const StripFormat& f : kStrips) {
    SCOPED_TRACE("PNG " + std::to_string(f.number));
    Decoded d = skin(f.number);
    // Without alpha, so the loader gives every pixel alpha 255 and the ink lives in the colours.
    EXPECT_FALSE(d.hasAlpha);
    EXPECT_TRUE(d.hasColour);
    ASSERT_EQ(d.height, f.glyphHeight);
    ASSERT_EQ(d.width / f.cellWidth, f.glyphCount);
    for (int g = 0; g < f.glyphCount; ++g) {
      SCOPED_TRACE(std::string("glyph '") + kGlyphOrder[g] + "'");
      int width = measuredWidth(d, f, g);
      int inkColumns = 0, firstColumnInk = 0;
      for (int x = 0; x < f.cellWidth; ++x)
        for (int y = 0; y < f.glyphHeight; ++y) {
          const unsigned char* p = d.at(g * f.cellWidth + x, y);
          // Neutral grey: the font tints by the channels, so a coloured strip would shift every colour.
          ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
          if (p[2] != 0) {
            inkColumns = std::max(inkColumns, x + 1);
            if (x == 0) ++firstColumnInk;
          }
        }
      // The measured width covers exactly the ink (nothing is cut off) and the ink starts at the cell's
      // first column (no blank column widens the spacing).
      EXPECT_EQ(width, inkColumns);
      EXPECT_GT(firstColumnInk, 0);
      EXPECT_GE(width, 2);
    }
    // Proportional widths where a reader expects them.
    auto w = [&](char c) { return measuredWidth(d, f, glyphIndex(c)); };
    EXPECT_GT(w('M'), w('I'));
    EXPECT_GT(w('m'), w('i'));
    EXPECT_GT(w('0'), w('1'));
    EXPECT_GT(w('%'), w('.'));
  }
}

TEST(SkinResources, FontStripGlyphsShareOneBaseline) {
  // Capitals and digits stand on the same row and leave the rows below it to the descenders, so a mixed
  // text such as "12.5 kHz" or "Peak" lines up; descenders reach below it.
  for (const StripFormat& f : kStrips) {
    SCOPED_TRACE("PNG " + std::to_string(f.number));
    Decoded d = skin(f.number);
    auto inkRows = [&](char c, int& top, int& bottom) {
      top = f.glyphHeight, bottom = -1;
      int g = glyphIndex(c);
      for (int y = 0; y < f.glyphHeight; ++y)
        for (int x = 0; x < f.cellWidth; ++x)
          if (d.at(g * f.cellWidth + x, y)[2] >= 128) top = std::min(top, y), bottom = std::max(bottom, y);
    };
    for (char c : std::string("0123456789ABHEKLMNTXZhkx")) {
      SCOPED_TRACE(std::string("glyph '") + c + "'");
      int top, bottom;
      inkRows(c, top, bottom);
      EXPECT_EQ(bottom, f.capRows - 1);
    }
    for (char c : std::string("gjpqy")) {
      SCOPED_TRACE(std::string("glyph '") + c + "'");
      int top, bottom;
      inkRows(c, top, bottom);
      EXPECT_GT(bottom, f.capRows);
    }
  }
}

TEST(SkinResources, KnobFramesPointAtTheirAngle) {
  // Frame n of the knob strip shows the pointer n degrees clockwise from the top; the knob picks frame
  // (value − 0.5) × 270, plus 360 when negative.
  Decoded d = skin(700);
  ASSERT_EQ(d.height, 30 * 360);
  for (int frame : {0, 45, 90, 135, 225, 270, 315, 359}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const unsigned char* p = d.at(x, frame * 30 + y);
        // The pointer is the only near-white ink of a frame.
        if (p[3] > 200 && p[0] > 200 && p[1] > 200 && p[2] > 200) sx += x + 0.5 - 15, sy += y + 0.5 - 15, ++n;
      }
    ASSERT_GT(n, 3);
    double angle = std::atan2(sx, -sy) * 180 / M_PI;
    double expected = frame <= 180 ? frame : frame - 360;
    double diff = std::remainder(angle - expected, 360.0);
    EXPECT_LT(std::fabs(diff), 8.0) << "pointer at " << angle;
  }
}

TEST(EditorFont, FuturabIsEmbeddedReadableAndLicensed) {
  const ResourceEntry* font = findResource("FUTURAB", "TTF");
  ASSERT_NE(font, nullptr);
  ASSERT_GT(sizeofResource(font), 1000u);
  const unsigned char* data = static_cast<const unsigned char*>(loadResource(font));
  stbtt_fontinfo info;
  ASSERT_NE(stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)), 0);
  // Every character the editor writes with it: the strip glyphs and the wizard's and labels' texts.
  for (const char* p = kGlyphOrder; *p; ++p) EXPECT_NE(stbtt_FindGlyphIndex(&info, *p), 0) << *p;
  for (char c : std::string(" !?'()&;")) EXPECT_NE(stbtt_FindGlyphIndex(&info, c), 0) << c;
  // It has real outlines: an "H" rasterises to ink.
  int w = 0, h = 0;
  unsigned char* bitmap =
      stbtt_GetCodepointBitmap(&info, 0, stbtt_ScaleForPixelHeight(&info, 15), 'H', &w, &h, nullptr, nullptr);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_GT(w, 4);
  EXPECT_GT(h, 6);
  EXPECT_NE(std::count_if(bitmap, bitmap + w * h, [](unsigned char v) { return v > 200; }), 0);
  stbtt_FreeBitmap(bitmap, nullptr);

  const ResourceEntry* licence = findResource("FUTURAB-LICENSE", "txt");
  ASSERT_NE(licence, nullptr);
  std::string text(static_cast<const char*>(loadResource(licence)), sizeofResource(licence));
  EXPECT_NE(text.find("OPEN FONT LICENSE Version 1.1"), std::string::npos);
  EXPECT_NE(text.find("Copyright:"), std::string::npos);
}
