// The resource caches, UTF-8 decoding and the TrueType text rasteriser. Text metrics and coverage are
// checked against stb_truetype's own metrics and its own glyph bitmaps, placed and summed by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"

#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STBTT_RASTERIZER_VERSION 1
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

namespace {

// The editor's font (CFF outlines), and the kit's face (TrueType outlines) for the rasteriser's other path.
constexpr const char* kFontName = "FUTURAB";
constexpr const char* kFontNames[] = {"FUTURAB", "KITFONT"};

const stbtt_fontinfo* testFont(const char* name = kFontName) {
  const stbtt_fontinfo* font = getFont(name);
  EXPECT_NE(font, nullptr) << "the embedded TTF " << name << " is missing";
  return font;
}

std::vector<int> codepoints(const char* utf8) {
  std::vector<int> cps;
  for (const char* p = utf8;;) {
    const uint32_t cp = decodeUtf8(p);
    if (cp == 0) break;
    cps.push_back(int(cp));
  }
  return cps;
}

struct Metrics {
  int width, height, baseline;
};

// What stb_truetype itself says of a text: advances and kerning at its pixel-height scale, the ascent in
// whole pixels, and the lowest bitmap box bottom below the baseline.
Metrics stbMetrics(const stbtt_fontinfo* font, float pixelHeight, const char* text) {
  const float scale = stbtt_ScaleForPixelHeight(font, pixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
  const int baseline = int(ascent * scale);
  const std::vector<int> cps = codepoints(text);
  float x = 0;
  int deepest = 0;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(font, cps[i], &advance, &bearing);
    const int kern = stbtt_GetCodepointKernAdvance(font, cps[i], i + 1 < cps.size() ? cps[i + 1] : 0);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(font, cps[i], scale, scale, &x0, &y0, &x1, &y1);
    if (x1 > x0) deepest = std::max(deepest, y1);
    x += (advance + kern) * scale;
  }
  return {int(std::ceil(x)), baseline + deepest + 1, baseline};
}

// Each glyph rendered alone by stb_truetype in a bitmap as high as the text (the rasteriser's sub-row
// count depends on that height), then added into the text's buffer at its pen position.
std::vector<uint8_t> stbReference(const stbtt_fontinfo* font, float pixelHeight, const char* text, int width,
                                  int height) {
  const float scale = stbtt_ScaleForPixelHeight(font, pixelHeight);
  const int baseline = stbMetrics(font, pixelHeight, text).baseline;
  std::vector<uint8_t> out(std::size_t(width) * height, 0);
  const std::vector<int> cps = codepoints(text);
  float x = 0;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const float shift = x - std::floor(x);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(font, cps[i], scale, scale, shift, 0, &x0, &y0, &x1, &y1);
    const int w = x1 - x0;
    if (w > 0) {
      std::vector<uint8_t> glyph(std::size_t(w) * height, 0);
      stbtt_MakeCodepointBitmapSubpixel(font, glyph.data(), w, height, w, scale, scale, shift, 0, cps[i]);
      for (int r = 0; r < height; ++r)
        for (int c = 0; c < w; ++c) {
          const int bx = int(x) + x0 + c, by = baseline + y0 + r;
          if (bx < 0 || by < 0 || bx >= width || by >= height) continue;
          uint8_t& d = out[std::size_t(by) * width + bx];
          d = uint8_t(std::min(255, d + glyph[std::size_t(r) * w + c]));
        }
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(font, cps[i], &advance, &bearing);
    x += (advance + stbtt_GetCodepointKernAdvance(font, cps[i], i + 1 < cps.size() ? cps[i + 1] : 0)) * scale;
  }
  return out;
}

// Loaders standing in for the resources: data stb_truetype cannot read, and an empty file.
int fakeLoads = 0;
struct Fake {
  static bool garbage(const char*, const char*, std::unique_ptr<char[]>& buffer, std::size_t& length) {
    ++fakeLoads;
    length = 64;
    buffer.reset(new char[length + 1]());
    std::memset(buffer.get(), 'x', length);  // claims 30840 tables in 64 bytes
    return true;
  }
  static bool noTables(const char*, const char*, std::unique_ptr<char[]>& buffer, std::size_t& length) {
    ++fakeLoads;
    length = 64;
    buffer.reset(new char[length + 1]());  // a directory of no tables: no character map
    buffer[0] = 0, buffer[1] = 1;
    return true;
  }
  static bool empty(const char*, const char*, std::unique_ptr<char[]>& buffer, std::size_t& length) {
    ++fakeLoads;
    length = 0;
    buffer.reset(new char[1]());
    return true;
  }
};

}  // namespace

TEST(ResourceCache, BitmapsAreCachedByNumberUntilReleased) {
  releaseBitmapCache();
  EXPECT_EQ(getBitmap(0), nullptr);
  EXPECT_EQ(bitmapCache().size(), 0u);
  // A number without a resource still gives (and keeps) a bitmap, one without pixels.
  CDIB* missing = getBitmap(987654);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->pixels(), nullptr);
  EXPECT_EQ(getBitmap(987654), missing);
  EXPECT_EQ(loadBitmap(987654), missing);
  // The cache holds a reference of its own, so a view taking it as background never frees it.
  EXPECT_EQ(missing->getNbReference(), 2);
  missing->remember();
  missing->forget();
  EXPECT_EQ(missing->getNbReference(), 2);
  // A skin decodes into a copy that views read from.
  CDIB* strip = getBitmap(101);
  ASSERT_NE(strip, nullptr);
  EXPECT_NE(strip->pixels(), nullptr);
  EXPECT_FALSE(strip->ownsDibSection());
  EXPECT_EQ(getBitmap(101), strip);
  EXPECT_EQ(bitmapCache().size(), 2u);
  releaseBitmapCache();
  EXPECT_EQ(bitmapCache().size(), 0u);
  // Loaded afresh after the release.
  CDIB* again = getBitmap(987654);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(bitmapCache().size(), 1u);
  EXPECT_EQ(again->getNbReference(), 2);
  releaseBitmapCache();
}

TEST(ResourceCache, FontsAreCachedByExactNameAndRefusedWhenNotUsable) {
  releaseFontCache();
  const stbtt_fontinfo* font = getFont(kFontName);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(getFont(kFontName), font);
  EXPECT_EQ(fontCache().size(), 1u);
  // Names compare exactly; the resource lookup itself ignores case, so the other spelling loads again.
  const stbtt_fontinfo* lower = getFont("kitfont");
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(lower, font);
  EXPECT_EQ(fontCache().size(), 2u);
  // Missing: null and nothing kept.
  EXPECT_EQ(getFont("NO SUCH FONT"), nullptr);
  EXPECT_EQ(getFont(nullptr), nullptr);
  EXPECT_EQ(fontCache().size(), 2u);
  releaseFontCache();
  EXPECT_EQ(fontCache().size(), 0u);
  EXPECT_NE(getFont(kFontName), nullptr);
  releaseFontCache();

  // Data stb_truetype cannot read, or an empty file: null, and every later call tries again.
  for (FontCache::Loader loader : {&Fake::garbage, &Fake::noTables, &Fake::empty}) {
    FontCache cache(loader);
    fakeLoads = 0;
    EXPECT_EQ(cache.get("BROKEN"), nullptr);
    EXPECT_EQ(cache.get("BROKEN"), nullptr);
    EXPECT_EQ(fakeLoads, 2);
    EXPECT_EQ(cache.size(), 0u);
  }
}

TEST(ResourceCache, LoadResourceCopiesTheBytesWithATrailingNul) {
  std::unique_ptr<char[]> buffer;
  std::size_t length = 99;
  ASSERT_TRUE(loadResource("defaults", "json", buffer, length));
  ASSERT_NE(buffer, nullptr);
  EXPECT_GT(length, 0u);
  EXPECT_EQ(buffer[length], '\0');
  EXPECT_EQ(std::strlen(buffer.get()), length);
  EXPECT_FALSE(loadResource("no such resource", "json", buffer, length));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(loadResource(nullptr, "json", buffer, length));
}

TEST(RenderText, Utf8DecodingStopsAtTheEndAndReplacesMalformedSequences) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"ascii", "Az", {'A', 'z'}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", {0xE9, 0x20AC, 0x1F3B5}},
      {"stray continuation",
       "\x80"
       "A",
       {0xFFFD, 'A'}},
      {"overlong two bytes",
       "\xC0\x80"
       "A",
       {0xFFFD, 0xFFFD, 'A'}},
      {"overlong three bytes", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"no such lead",
       "\xF8\x88"
       "B",
       {0xFFFD, 0xFFFD, 'B'}},
      {"lead before ascii",
       "\xC3"
       "A",
       {0xFFFD, 'A'}},
      {"cut short by the end", "a\xE2\x82", {'a', 0xFFFD}},
      {"four bytes cut short", "\xF0\x9F\x8E", {0xFFFD}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> got;
    const char* p = c.text;
    for (int guard = 0; guard < 16; ++guard) {
      const uint32_t cp = decodeUtf8(p);
      if (cp == 0) break;
      got.push_back(cp);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(p, c.text + std::strlen(c.text));  // never past the terminating NUL
    EXPECT_EQ(decodeUtf8(p), 0u);                // and it stays there
  }
}

TEST(RenderText, MetricsMatchStbTrueType) {
  for (const char* name : kFontNames) {
    SCOPED_TRACE(name);
    const stbtt_fontinfo* font = testFont(name);
    ASSERT_NE(font, nullptr);
    struct Case {
      const char* text;
      float pixelHeight;
    };
    const Case cases[] = {{"Gain", 12},       {"Frequency 1.25 kHz", 11}, {"qjpy", 12}, {"AV WA To", 20},
                          {"-12.5 dB", 9.5f}, {"\xC3\xA9t\xC3\xA9", 16},  {"||", 40}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      int width = -1, height = -1;
      auto buffer = renderTextDefault(font, c.pixelHeight, c.text, &width, &height);
      const Metrics m = stbMetrics(font, c.pixelHeight, c.text);
      EXPECT_EQ(width, m.width);
      EXPECT_EQ(height, m.height);
      ASSERT_NE(buffer, nullptr);
      int inked = 0;
      for (int i = 0; i < width * height; ++i) inked += buffer[i] != 0;
      EXPECT_GT(inked, 0);
    }
    // An empty text: no buffer, width 0 and height baseline + 1.
    int width = -1, height = -1;
    EXPECT_EQ(renderTextDefault(font, 12, "", &width, &height), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, stbMetrics(font, 12, "").baseline + 1);
    // Out-values are optional.
    EXPECT_NE(renderTextDefault(font, 12, "x", nullptr, nullptr), nullptr);
  }
}

TEST(RenderText, CoverageIsStbTrueTypesGlyphsSummedAtTheirPenPositions) {
  for (const char* name : kFontNames) {
    SCOPED_TRACE(name);
    const stbtt_fontinfo* font = testFont(name);
    ASSERT_NE(font, nullptr);
    // Heights below 8 rows and above: the rasteriser samples 15 or 5 sub-rows.
    const std::pair<const char*, float> cases[] = {
        {"Hello, World", 12}, {"AVAVA", 7}, {"0.5 ms", 6}, {"Wavy fj", 23.5f}, {"%#:/", 14}};
    for (const auto& [text, pixelHeight] : cases) {
      SCOPED_TRACE(text);
      int width = 0, height = 0;
      auto buffer = renderTextDefault(font, pixelHeight, text, &width, &height);
      ASSERT_NE(buffer, nullptr);
      const std::vector<uint8_t> reference = stbReference(font, pixelHeight, text, width, height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(int(buffer[std::size_t(y) * width + x]), int(reference[std::size_t(y) * width + x]))
              << x << "," << y << " of " << width << "x" << height;
    }
  }
}

TEST(RenderText, KerningNarrowsPairsAndOverlappingGlyphsSaturate) {
  const stbtt_fontinfo* font = testFont();
  ASSERT_NE(font, nullptr);
  int av = 0, a = 0, v = 0, h = 0;
  renderTextDefault(font, 24, "AV", &av, &h);
  renderTextDefault(font, 24, "A", &a, &h);
  renderTextDefault(font, 24, "V", &v, &h);
  if (stbtt_GetCodepointKernAdvance(font, 'A', 'V') < 0)
    EXPECT_LT(av, a + v);
  else
    EXPECT_LE(av, a + v);

  // A combining mark without advance drawn twice lands on itself: coverage adds up and stops at 255.
  font = nullptr;
  for (const char* name : kFontNames) {
    const stbtt_fontinfo* candidate = testFont(name);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(candidate, 0x301, &advance, &bearing);
    if (stbtt_FindGlyphIndex(candidate, 0x301) != 0 && advance == 0) font = candidate;
  }
  if (font == nullptr) GTEST_SKIP() << "no zero-advance acute accent";
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  auto once = renderTextDefault(font, 30, "o\xCC\x81", &w1, &h1);
  auto twice = renderTextDefault(font, 30, "o\xCC\x81\xCC\x81", &w2, &h2);
  ASSERT_TRUE(once && twice);
  ASSERT_EQ(w1, w2);
  ASSERT_EQ(h1, h2);
  auto plain = renderTextDefault(font, 30, "o", &w2, &h2);
  ASSERT_TRUE(plain);
  int saturated = 0;
  for (int i = 0; i < w1 * h1; ++i) {
    const int accent = once[i] - plain[i];
    const int expected = std::min(255, plain[i] + 2 * accent);
    ASSERT_EQ(int(twice[i]), expected) << i;
    saturated += expected == 255 && plain[i] + 2 * accent > 255;
  }
  EXPECT_GT(saturated, 0);
}

TEST(RenderText, InkOutsideTheBufferIsClippedAndBadInputIsRefused) {
  const stbtt_fontinfo* font = testFont();
  ASSERT_NE(font, nullptr);
  // Starting left of the buffer: the ink there is cut off (and nothing is written outside).
  int w = 0, h = 0;
  auto shifted = renderText(font, 16, "jW", -4.25f, 0, &w, &h);
  ASSERT_NE(shifted, nullptr);
  EXPECT_NEAR(w, stbMetrics(font, 16, "jW").width - 4.25, 1.0);
  // Text with malformed bytes: each reads as U+FFFD, measured like the character itself.
  int bad = 0, good = 0;
  renderTextDefault(font, 12,
                    "a\xFF"
                    "b",
                    &bad, &h);
  renderTextDefault(font, 12,
                    "a\xEF\xBF\xBD"
                    "b",
                    &good, &h);
  EXPECT_EQ(bad, good);

  struct Case {
    const char* name;
    const stbtt_fontinfo* font;
    float pixelHeight;
    const char* text;
  };
  const float nan = std::nanf(""), inf = INFINITY;
  const Case cases[] = {{"no font", nullptr, 12, "a"},       {"zero height", font, 0, "a"},
                        {"negative height", font, -3, "a"},  {"not a number", font, nan, "a"},
                        {"infinite height", font, inf, "a"}, {"larger than any picture", font, 1e9f, "a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int width = -1, height = -1;
    EXPECT_EQ(renderTextDefault(c.font, c.pixelHeight, c.text, &width, &height), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
  }
  int width = -1, height = -1;
  EXPECT_EQ(renderTextDefault(font, 12, nullptr, &width, &height), nullptr);
  EXPECT_EQ(width, 0);
}

TEST(RenderText, CoverageBecomesAColouredPremultipliedBitmap) {
  const stbtt_fontinfo* font = testFont();
  ASSERT_NE(font, nullptr);
  int w = 0, h = 0;
  auto mask = renderTextDefault(font, 14, "Mix", &w, &h);
  ASSERT_NE(mask, nullptr);
  CDIB text(mask.get(), w, h, 0x2080FF);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int m = mask[std::size_t(y) * w + x];
      const uint8_t* p = text.pixelAt(x, y);
      ASSERT_EQ(p[3], m);
      ASSERT_EQ(p[2], (m * 0xFF) >> 8);
      ASSERT_EQ(p[0], (m * 0x20) >> 8);
    }
}
