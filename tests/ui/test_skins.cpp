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

#include "platform/gui/CBitmap.h"
#include "platform/win/Resources.h"
#include "support/TestSupport.h"

namespace {

const char kGlyphOrder[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";

struct SkinSize {
  int number, width, height;
};

// Every skin the editor loads by number, at the size its users cut it by.
const SkinSize kSkins[] = {
    {101, 476, 9},       {102, 621, 11}, {212, 65, 162}, {300, 1, 25},   {301, 22, 57},   {302, 22, 57},
    {303, 22, 57},       {304, 22, 57},  {305, 22, 57},  {306, 22, 57},  {307, 22, 57},   {308, 34, 57},
    {309, 22, 57},       {310, 34, 38},  {311, 34, 38},  {320, 60, 152}, {321, 70, 114},  {323, 492, 29},
    {324, 170, 19},      {325, 26, 38},  {326, 30, 38},  {327, 22, 38},  {330, 56, 57},   {331, 140, 220},
    {332, 20, 60},       {333, 30, 14},  {334, 50, 188}, {335, 632, 160}, {401, 31, 32},  {402, 406, 29}, {600, 65, 4},    {601, 65, 406},
    {602, 65, 4},        {603, 34, 41},  {604, 59, 17},  {605, 65, 414}, {606, 133, 420}, {607, 27, 15},
    {608, 6, 1024},      {610, 28, 38},  {611, 25, 38},  {612, 28, 38},  {613, 59, 38},   {614, 28, 38},
    {700, 30, 30 * 360}, {800, 76, 38},  {900, 1, 25},   {901, 181, 25}, {902, 400, 404}, {903, 244, 720},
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

TEST(SkinResources, ButtonImagesShowDistinctStates) {
  // Buttons stack one 19-row image per state: off and on for the movie buttons, the analyser switch
  // and the clip lamp; normal, pressed and disabled for the command keys. A state that looked like its
  // neighbour would leave the user without feedback.
  struct Button {
    int number, states;
  };
  const Button buttons[] = {{610, 2}, {611, 2}, {612, 2}, {613, 2}, {614, 2}, {800, 2}, {310, 2}, {301, 3},
                            {302, 3}, {303, 3}, {304, 3}, {305, 3}, {306, 3}, {307, 3}, {308, 3}, {309, 3},
                            {311, 2}, {325, 2}, {326, 2}, {327, 2}, {330, 3}};
  for (const Button& b : buttons) {
    SCOPED_TRACE("PNG " + std::to_string(b.number));
    Decoded d = skin(b.number);
    ASSERT_EQ(d.height, 19 * b.states);
    for (int s = 1; s < b.states; ++s) {
      int differing = 0;
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < d.width; ++x)
          differing += std::memcmp(d.at(x, (s - 1) * 19 + y), d.at(x, s * 19 + y), 4) != 0;
      EXPECT_GT(differing, d.width * 19 / 4) << "state " << s;
    }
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

TEST(SkinResources, TheKitLoaderReadsEverySkinAsTheEditorWillSeeIt) {
  // The editor's bitmaps come through the kit's PNG loader: premultiplied, and an image without alpha
  // made opaque, so the strips' white glyph cores arrive as 254 (what the font's blending expects).
  for (const SkinSize& s : kSkins) {
    SCOPED_TRACE("PNG " + std::to_string(s.number));
    auto* bitmap = new VSTGUI::CBitmap(s.number);
    EXPECT_TRUE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), s.width);
    EXPECT_EQ(bitmap->getHeight(), s.height);
    if (bitmap->isLoaded() && (s.number == 101 || s.number == 102)) {
      const uint8_t* p = bitmap->getBits();
      size_t n = static_cast<size_t>(s.width) * s.height;
      int brightest = 0;
      bool opaque = true;
      for (size_t i = 0; i < n; ++i) {
        opaque = opaque && p[4 * i + 3] == 255;
        brightest = std::max<int>(brightest, p[4 * i + 2]);
      }
      EXPECT_TRUE(opaque);
      EXPECT_EQ(brightest, 254);
    }
    bitmap->forget();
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

namespace {

// The review picture: a canvas in straight RGBA with nearest-neighbour scaling, enough to lay the skins
// out and to assemble them the way the views do.
class Sheet {
 public:
  Sheet(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 4) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) put(x, y, 20, 21, 23, 1);
  }
  int width() const { return w_; }
  int height() const { return h_; }
  const unsigned char* data() const { return px_.data(); }

  void put(int x, int y, float r, float g, float b, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    unsigned char* d = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    d[0] = static_cast<unsigned char>(r * a + d[0] * (1 - a));
    d[1] = static_cast<unsigned char>(g * a + d[1] * (1 - a));
    d[2] = static_cast<unsigned char>(b * a + d[2] * (1 - a));
    d[3] = 255;
  }
  // Draws the block (sx, sy, w, h) of an image at (dx, dy), scaled, multiplied by a tint (0xRRGGBB).
  void draw(const Decoded& img, int sx, int sy, int w, int h, int dx, int dy, int scale = 2,
            unsigned tint = 0xFFFFFF) {
    float tr = ((tint >> 16) & 255) / 255.0f, tg = ((tint >> 8) & 255) / 255.0f, tb = (tint & 255) / 255.0f;
    for (int y = 0; y < h * scale; ++y)
      for (int x = 0; x < w * scale; ++x) {
        int ix = sx + x / scale, iy = sy + y / scale;
        if (ix < 0 || iy < 0 || ix >= img.width || iy >= img.height) continue;
        const unsigned char* p = img.at(ix, iy);
        put(dx + x, dy + y, p[0] * tr, p[1] * tg, p[2] * tb, p[3] / 255.0f);
      }
  }
  void draw(const Decoded& img, int dx, int dy, int scale = 2) {
    draw(img, 0, 0, img.width, img.height, dx, dy, scale);
  }

  // A strip-font text as the editor sets it: each glyph as wide as it measures, plus the spacing.
  int bitmapText(const Decoded& strip, const StripFormat& f, const std::string& text, int x, int y,
                 unsigned colour, int scale) {
    for (char c : text) {
      if (c == ' ') {
        x += (3 + f.spacing) * scale;
        continue;
      }
      const char* at = std::strchr(kGlyphOrder, c);
      if (!at || at - kGlyphOrder >= f.glyphCount) continue;
      int g = static_cast<int>(at - kGlyphOrder), w = measuredWidth(strip, f, g);
      draw(strip, g * f.cellWidth, 0, w, f.glyphHeight, x, y, scale, colour);
      x += (w + f.spacing) * scale;
    }
    return x;
  }
  // TrueType label with its top-left corner at (x, y).
  void label(const stbtt_fontinfo& font, const std::string& text, int x, int y, float px, unsigned colour) {
    float scale = stbtt_ScaleForPixelHeight(&font, px);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    float pen = static_cast<float>(x);
    int baseline = y + static_cast<int>(ascent * scale);
    for (char c : text) {
      int w, h, ox, oy;
      unsigned char* bm = stbtt_GetCodepointBitmap(&font, scale, scale, c, &w, &h, &ox, &oy);
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          put(static_cast<int>(pen) + ox + i, baseline + oy + j, (colour >> 16) & 255, (colour >> 8) & 255,
              colour & 255, bm[j * w + i] / 255.0f);
      stbtt_FreeBitmap(bm, nullptr);
      int advance, lsb;
      stbtt_GetCodepointHMetrics(&font, c, &advance, &lsb);
      pen += advance * scale;
    }
  }

 private:
  int w_, h_;
  std::vector<unsigned char> px_;
};

// The muted band colours the strips and keys are tinted with (0xRRGGBB).
const unsigned kBandTints[] = {0xD6491A, 0xD6B21A, 0x5ED61A, 0x1AD6A0, 0x1A9AD6, 0x6A1AD6, 0xD61AA8};

void drawBandStrip(Sheet& s, const Decoded* skins, int x, int y, int b, const StripFormat& f102) {
  const Decoded &bottom = skins[0], &body = skins[1], &top = skins[2], &socket = skins[3], &well = skins[4],
                &knob = skins[5], &shape = skins[6], &icons = skins[7], &strip102 = skins[8];
  const int h = 250, k = 2;
  s.draw(top, x, y, k);
  s.draw(body, 0, 0, 65, h - 8, x, y + 4 * k, k);
  s.draw(bottom, x, y + (h - 4) * k, k);
  s.draw(shape, 0, 0, 31, 32, x + 17 * k, y + 3 * k, k, kBandTints[b % 7]);
  s.draw(icons, (b % 6) * 58 + 13, 0, 31, 29, x + 17 * k, y + 6 * k, k);
  const char* values[] = {"+4.5 dB", "1.20 kHz", "0.71"};
  for (int row = 0; row < 3; ++row) {
    int r = 41 + row * 63;
    s.draw(socket, x + 16 * k, y + r * k, k);
    int frame = static_cast<int>((0.2 + 0.3 * row + 0.1 * b - 0.5) * 270);
    frame = std::clamp(frame, -135, 135);
    if (frame < 0) frame += 360;
    s.draw(knob, 0, frame * 30, 30, 30, x + 18 * k, y + (r + 4) * k, k);
    s.draw(well, x + 3 * k, y + (r + 39) * k, k);
    int tw = 0;
    for (char c : std::string(values[row])) {
      const char* at = std::strchr(kGlyphOrder, c);
      tw += c == ' ' ? 3 + f102.spacing
            : at     ? measuredWidth(strip102, f102, static_cast<int>(at - kGlyphOrder)) + f102.spacing
                     : 0;
    }
    s.bitmapText(strip102, f102, values[row], x + (3 + (59 - tw) / 2) * k, y + (r + 39 + 5) * k, 0xFFFFFF, k);
  }
}

}  // namespace

TEST(SkinContactSheet, DrawsEverySkinIntoOnePictureForReview) {
  // Writes one PNG with every skin, raw and assembled the way the views use them, for a person to look
  // at. It lands in a temporary folder; set HALVORSTINE_SKIN_SHEET to a file name to keep a copy.
  std::vector<Decoded> all;
  for (const SkinSize& s : kSkins) all.push_back(skin(s.number));
  auto get = [&](int number) -> const Decoded& {
    for (size_t i = 0; i < all.size(); ++i)
      if (kSkins[i].number == number) return all[i];
    return all[0];
  };
  const ResourceEntry* fontResource = findResource("FUTURAB", "TTF");
  ASSERT_NE(fontResource, nullptr);
  const unsigned char* fontData = static_cast<const unsigned char*>(loadResource(fontResource));
  stbtt_fontinfo font;
  ASSERT_NE(stbtt_InitFont(&font, fontData, 0), 0);

  Sheet s(1500, 2240);
  const unsigned kCaption = 0xA6A6A6, kTitle = 0x87A7BF;
  auto caption = [&](int number, int x, int y) {
    char text[64] = "?";
    for (const SkinSize& sz : kSkins)
      if (sz.number == number) std::snprintf(text, sizeof text, "%d  %dx%d", number, sz.width, sz.height);
    s.label(font, text, x, y, 13, kCaption);
  };

  // Font strips: raw, then set as texts at three times their size.
  s.label(font, "BITMAP FONT STRIPS", 20, 14, 18, kTitle);
  int y = 44;
  for (const StripFormat& f : kStrips) {
    const Decoded& strip = get(f.number);
    caption(f.number, 20, y);
    s.draw(strip, 20, y + 18, 3);
    int ty = y + 18 + f.glyphHeight * 3 + 10;
    s.bitmapText(strip, f, "12.5 kHz  -6.0 dB  Q 0.71  +18  -inf  50%", 20, ty, 0xFFFFFF, 3);
    s.bitmapText(strip, f, "Peak  HPF  Low Shelf  Groups #3  L/R", 900, ty, 0x5785A6, 3);
    y = ty + f.glyphHeight * 3 + 18;
  }

  // Band strips, knob frames and type keys.
  s.label(font, "BAND STRIP  (602 601 600 603 604 700 401 402 212)", 20, y, 18, kTitle);
  y += 30;
  const Decoded bandSkins[] = {get(600), get(601), get(602), get(603), get(604),
                               get(700), get(401), get(402), get(102)};
  for (int b = 0; b < 3; ++b) drawBandStrip(s, bandSkins, 20 + b * 140, y, b * 2, kStrips[1]);
  // A text-mode strip: caps, body and the sunk texture, with value rows in it.
  {
    int x = 440, k = 2;
    s.draw(get(602), x, y, k);
    s.draw(get(601), 0, 0, 65, 36, x, y + 4 * k, k);
    s.draw(get(212), 0, 0, 65, 4, x, y + 40 * k, k);
    s.draw(get(212), 0, 4, 65, 154, x, y + 44 * k, k);
    s.draw(get(212), 0, 158, 65, 4, x, y + 198 * k, k);
    s.draw(get(601), 0, 406 - 98, 65, 98, x, y + 202 * k, k);
    s.draw(get(600), x, y + 296 * k, k);
    s.draw(get(401), 0, 0, 31, 32, x + 17 * k, y + 3 * k, k, kBandTints[4]);
    s.draw(get(402), 58 * 3 + 13, 0, 31, 29, x + 17 * k, y + 6 * k, k);
    const char* rows[] = {"Butterworth", "Stereo", "-3.0 dB", "8.00 kHz", "1.41"};
    for (int r = 0; r < 5; ++r)
      s.bitmapText(get(102), kStrips[1], rows[r], x + 10 * k, y + (48 + r * 22) * k,
                   r < 2 ? 0xC0C0C0 : 0xFFFFFF, k);
  }
  // Knob frames for values 0, 0.125, ... 1, and every type key in a band colour, lit and bypassed.
  int kx = 600;
  for (int i = 0; i <= 8; ++i) {
    int frame = static_cast<int>((i / 8.0 - 0.5) * 270);
    if (frame < 0) frame += 360;
    s.draw(get(603), kx + i * 76, y, 2);
    s.draw(get(700), 0, frame * 30, 30, 30, kx + i * 76 + 4, y + 8, 2);
  }
  for (int t = 0; t < 7; ++t) {
    int x = kx + t * 76;
    s.draw(get(401), 0, 0, 31, 32, x, y + 110, 2, kBandTints[t]);
    s.draw(get(402), t * 58 + 13, 0, 31, 29, x, y + 116, 2);
    s.draw(get(401), 0, 0, 31, 32, x, y + 190, 2, 0x808080);
    s.draw(get(402), t * 58 + 13, 0, 31, 29, x, y + 196, 2, 0x808080);
  }
  // The icons are dark for the lit keys; raw, they are shown on a light ground.
  for (int yy = y + 276; yy < y + 342; ++yy)
    for (int xx = kx - 4; xx < kx + 816; ++xx) s.put(xx, yy, 150, 152, 156, 1);
  s.draw(get(402), kx, y + 280, 2);
  caption(402, kx, y + 345);
  s.draw(get(604), kx + 560, y + 110, 2);
  caption(604, kx + 560, y + 150);
  s.draw(get(212), kx + 700, y + 110, 1);
  caption(212, kx + 770, y + 110);
  y += 640;

  // Meters: a channel column and the large master, assembled at a moderate height, and the buttons.
  s.label(font, "METERS  (605 606 607 608 610-614)  AND ANALYSER SWITCH 800", 20, y, 18, kTitle);
  y += 30;
  {
    const int H = 420, k = 1;
    auto column = [&](const Decoded& sk, int x, int top, int mid, int foot) {
      s.draw(sk, 0, 0, sk.width, top, x, y, k);
      s.draw(sk, 0, top, sk.width, H - top - foot, x, y + top, k);
      s.draw(sk, 0, sk.height - foot, sk.width, foot, x, y + H - foot, k);
      (void)mid;
    };
    for (int c = 0; c < 2; ++c) {
      int x = 20 + c * 66;
      column(get(605), x, 46, 264, 104);
      s.draw(get(608), 0, 0, 6, H - 168, x + 14, y + 55, k);
      s.draw(get(607), x + 3, y + 120 + 40 * c, k);
      s.draw(get(610), 0, 19 * c, 28, 19, x + 3, y + H - 55, k);
      s.draw(get(614), 0, 19 * (1 - c), 28, 19, x + 35, y + H - 55, k);
      s.draw(get(612), 0, 19 * c, 28, 19, x + 19, y + H - 28, k);
      s.label(font, c ? "RIGHT" : "LEFT", x + (c ? 16 : 20), y + 14, 12, kCaption);
      s.bitmapText(get(101), kStrips[0], c ? "-1.5" : "0.0", x + 10, y + H - 85, 0xFFFFFF, 1);
      s.bitmapText(get(101), kStrips[0], c ? "-6.2" : "-3.1", x + 40, y + H - 85, 0xFFFFFF, 1);
    }
    s.draw(get(611), 0, 19, 25, 19, 20 + 66 - 13, y + H - 28, k);
    int mx = 170;
    column(get(606), mx, 49, 264, 107);
    s.draw(get(608), 0, 0, 6, H - 174, mx + 24, y + 58, k);
    s.draw(get(607), mx + 13, y + 150, k);
    s.draw(get(613), 0, 19, 59, 19, mx + 58, y + H - 45, k);
    s.label(font, "GAIN", mx + 14, y + 18, 12, kCaption);
    s.label(font, "VU METER", mx + 61, y + 18, 12, kCaption);
    s.label(font, "LISTEN :", mx + 8, y + H - 43, 12, kCaption);
    s.bitmapText(get(101), kStrips[0], "0.0 dB", mx + 10, y + H - 88, 0xFFFFFF, 1);
    s.bitmapText(get(101), kStrips[0], "-2.3", mx + 58, y + H - 88, 0xFFFFFF, 1);
    s.bitmapText(get(101), kStrips[0], "-2.9", mx + 100, y + H - 88, 0xFFFFFF, 1);
    // Raw skins and both states of every button at twice their size.
    int rx = 340;
    const int rawMeters[] = {605, 606, 607};
    for (int n : rawMeters) {
      caption(n, rx, y);
      s.draw(get(n), rx, y + 18, 1);
      rx += std::max(get(n).width, 70) + 20;
    }
    caption(608, rx, y);
    s.draw(get(608), 0, 0, 6, 200, rx, y + 18, 2);
    rx += 80;
    const int buttons[] = {610, 614, 612, 611, 613, 800};
    for (int n : buttons) {
      caption(n, rx, y);
      s.draw(get(n), rx, y + 18, 2);
      rx += std::max(get(n).width * 2, 80) + 20;
    }
    y += H + 40;
  }

  // The top bar: its tile across the width with the command keys on it, then every key's three states.
  s.label(font, "TOP BAR  (300-310)", 20, y, 18, kTitle);
  y += 30;
  for (int x = 0; x < 900; ++x) s.draw(get(300), 0, 0, 1, 25, 20 + x, y, 1);
  {
    int x = 26;
    for (int n : {303, 304, 305, 306, 301, 302, 309, 308, 307}) {
      s.draw(get(n), 0, 0, get(n).width, 19, x, y + 3, 1);
      x += get(n).width + 4;
    }
    s.draw(get(800), 0, 19, get(800).width, 19, 520, y + 3, 1);
    s.draw(get(310), 0, 19, get(310).width, 19, 860, y + 3, 1);
    x = 20;
    for (int n : {301, 302, 303, 304, 305, 306, 307, 308, 309, 310}) {
      caption(n, x, y + 36);
      s.draw(get(n), x, y + 54, 2);
      x += std::max(get(n).width * 2, 60) + 30;
    }
  }
  y += 190;

  // Wizard: the title bar, the previews and the picture.
  s.label(font, "SETUP WIZARD  (900 901 902 903)", 20, y, 18, kTitle);
  y += 30;
  s.draw(get(901), 20, y, 1);
  for (int x = 181; x < 632; ++x) s.draw(get(900), 0, 0, 1, 25, 20 + x, y, 1);
  s.label(font, "SETUP WIZARD", 20 + 231, y + 6, 13, 0x87A7BF);
  caption(901, 660, y + 4);
  s.draw(get(901), 20, y + 34, 2);
  y += 100;
  for (int i = 0; i < 5; ++i)
    s.draw(get(903), 0, i * 144, 244, 144, 20 + (i % 2) * 254, y + (i / 2) * 154, 1);
  caption(903, 20 + 254, y + 2 * 154 + 4);
  s.draw(get(902), 560, y, 1);
  caption(902, 560, y + 410);
  // The picture with its key pressed, as the wizard shows it while the mouse is held.
  const Decoded& pic = get(902);
  const int px = 990;
  s.draw(pic, 0, 0, 400, 312, px, y, 1);
  s.draw(pic, 0, 312, 180, 92, px, y + 312, 1);
  s.draw(pic, 230, 312, 170, 92, px + 230, y + 312, 1);
  s.draw(pic, 180, 312, 50, 92, px + 180, y + 327, 1);
  s.draw(pic, 154, 218, 105, 13, px + 154, y + 215, 1);
  s.label(font, "902 pressed", px, y + 425, 13, kCaption);

  testsupport::TempDir dir;
  std::filesystem::path file = dir.path() / "skins.png";
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(s.width());
  out.height = static_cast<png_uint_32>(s.height());
  out.format = PNG_FORMAT_RGBA;
  ASSERT_NE(png_image_write_to_file(&out, file.c_str(), 0, s.data(), 0, nullptr), 0);
  png_image back;
  std::memset(&back, 0, sizeof back);
  back.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&back, file.c_str()), 0);
  EXPECT_EQ(back.width, out.width);
  EXPECT_EQ(back.height, out.height);
  png_image_free(&back);
  if (const char* keep = std::getenv("HALVORSTINE_SKIN_SHEET")) {
    std::error_code ec;
    std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "cannot keep the sheet as " << keep;
  }
}
