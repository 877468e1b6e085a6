#include "ui/framework/ResourceCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gui/GuiTypes.h"
#include "platform/win/Resources.h"
#include "ui/framework/CDIB.h"

// A private copy of stb_truetype with its scan-line rasteriser (sub-row sampling, 15 sub-rows for
// buffers under 8 rows, else 5), whose coverage the editor's text is drawn with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STBTT_RASTERIZER_VERSION 1
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------------------------------------
// Bitmaps

BitmapCache::~BitmapCache() { release(); }

CDIB* BitmapCache::get(int32_t resourceNumber) {
  if (resourceNumber == 0) return nullptr;
  for (std::size_t i = 0; i < numbers_.size(); ++i)
    if (numbers_[i] == resourceNumber) return bitmaps_[i];
  auto* bitmap = new (std::nothrow) CDIB(resourceNumber);
  if (bitmap == nullptr) return nullptr;
  // The cache's own reference: views that take the image as their kit background remember and forget it
  // without ever dropping the last one.
  bitmap->remember();
  numbers_.push_back(resourceNumber);
  bitmaps_.push_back(bitmap);
  return bitmap;
}

void BitmapCache::release() {
  for (CDIB* bitmap : bitmaps_) delete bitmap;
  bitmaps_.clear();
  numbers_.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Fonts

struct FontCache::Font {
  std::unique_ptr<char[]> data;  // the font file; the record points into it
  stbtt_fontinfo info{};
};

namespace {

uint32_t bigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// stb_truetype takes the font without its length and trusts the table directory; a directory or a table
// that reaches past the data is refused here before it reads there.
bool tableDirectoryFits(const unsigned char* data, std::size_t length) {
  if (length < 12) return false;
  const std::size_t tables = std::size_t(data[4]) << 8 | data[5];
  if (12 + 16 * tables > length) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const unsigned char* record = data + 12 + 16 * i;
    const uint64_t offset = bigEndian32(record + 8), size = bigEndian32(record + 12);
    if (offset + size > length) return false;
  }
  return true;
}

}  // namespace

FontCache::FontCache(Loader loader) : loader_(loader) {}

FontCache::~FontCache() { release(); }

const stbtt_fontinfo* FontCache::get(const char* name) {
  if (name == nullptr) return nullptr;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return &fonts_[i]->info;
  auto font = std::unique_ptr<Font>(new (std::nothrow) Font());
  if (font == nullptr) return nullptr;
  std::size_t length = 0;
  if (loader_ == nullptr || !loader_(name, "TTF", font->data, length) || length == 0) return nullptr;
  // Nothing is kept when the data is not a font, so every later call tries again.
  if (!tableDirectoryFits(reinterpret_cast<const unsigned char*>(font->data.get()), length)) return nullptr;
  if (stbtt_InitFont(&font->info, reinterpret_cast<const unsigned char*>(font->data.get()), 0) == 0)
    return nullptr;
  names_.emplace_back(name);
  fonts_.push_back(std::move(font));
  return &fonts_.back()->info;
}

void FontCache::release() {
  fonts_.clear();
  names_.clear();
}

// Built when the library loads, empty until an editor asks; destroyed (with anything still held) when it
// unloads.
namespace {
BitmapCache gBitmapCache;
FontCache gFontCache;
}  // namespace

BitmapCache& bitmapCache() { return gBitmapCache; }
FontCache& fontCache() { return gFontCache; }

CDIB* getBitmap(int32_t resourceNumber) { return gBitmapCache.get(resourceNumber); }
const stbtt_fontinfo* getFont(const char* name) { return gFontCache.get(name); }
void releaseBitmapCache() { gBitmapCache.release(); }
void releaseFontCache() { gFontCache.release(); }

bool loadResource(const char* name, const char* type, std::unique_ptr<char[]>& buffer, std::size_t& length) {
  buffer.reset();
  length = 0;
  const ResourceEntry* entry = findResource(name, type);
  if (entry == nullptr) return false;
  const std::size_t size = sizeofResource(entry);
  const void* bytes = ::loadResource(entry);
  if (bytes == nullptr && size != 0) return false;
  buffer.reset(new (std::nothrow) char[size + 1]);
  if (buffer == nullptr) return false;
  if (size != 0) std::memcpy(buffer.get(), bytes, size);
  buffer[size] = '\0';
  length = size;
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Text

uint32_t decodeUtf8(const char*& cursor) {
  const auto* s = reinterpret_cast<const unsigned char*>(cursor);
  const uint32_t lead = s[0];
  if (lead == 0) return 0;
  if (lead < 0x80) {
    ++cursor;
    return lead;
  }
  int extra = 0;
  uint32_t cp = 0;
  // The second byte's range excludes overlong forms, surrogates and values beyond U+10FFFF.
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++cursor;  // a continuation byte without a lead, or a lead no valid sequence starts with
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned b = s[i];
    if (b < low || b > high) {  // also stops at the NUL, which is never consumed
      cursor += i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
    low = 0x80, high = 0xBF;
  }
  cursor += extra + 1;
  return cp;
}

namespace {

struct GlyphPlacement {
  int glyph;
  int32_t whole;   // pen position, truncated
  float subPixel;  // pen position minus its floor
};

void setOut(int32_t* out, int32_t value) {
  if (out != nullptr) *out = value;
}

// Adds one glyph's coverage into the text buffer. The glyph is rasterised on its own scratch rows, as
// high as the text buffer (so the rasteriser samples the same sub-rows) and as wide as the glyph, then
// added with saturation: the rasteriser overwrites whatever rows it writes, and overlapping glyphs must
// accumulate.
void addGlyph(const stbtt_fontinfo* info, const GlyphPlacement& place, float scale, float verticalShift,
              int32_t baseline, uint8_t* buffer, int32_t width, int32_t height,
              std::vector<uint8_t>& scratch) {
  stbtt_vertex* vertices = nullptr;
  const int count = stbtt_GetGlyphShape(info, place.glyph, &vertices);
  if (count <= 0 || vertices == nullptr) {
    stbtt_FreeShape(info, vertices);
    return;
  }
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(info, place.glyph, scale, scale, place.subPixel, verticalShift, &x0, &y0,
                                  &x1, &y1);
  // One spare column each side for control points outside the glyph's box.
  const int32_t left = x0 - 1;
  const int32_t columns = x1 - x0 + 2;
  const int64_t firstColumn = int64_t(place.whole) + left;
  if (columns <= 0 || firstColumn >= width || firstColumn + columns <= 0) {
    stbtt_FreeShape(info, vertices);
    return;
  }
  scratch.assign(std::size_t(columns) * height, 0);
  stbtt__bitmap target{columns, height, columns, scratch.data()};
  stbtt_Rasterize(&target, 0.35f, vertices, count, scale, scale, place.subPixel, verticalShift, left,
                  -baseline, 1, nullptr);
  stbtt_FreeShape(info, vertices);

  const int32_t from = int32_t(std::max<int64_t>(0, -firstColumn));
  const int32_t to = int32_t(std::min<int64_t>(columns, width - firstColumn));
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* s = scratch.data() + std::size_t(row) * columns;
    uint8_t* d = buffer + std::size_t(row) * width;
    for (int32_t c = from; c < to; ++c) {
      uint8_t& out = d[firstColumn + c];
      out = static_cast<uint8_t>(std::min(unsigned(out) + s[c], 255u));
    }
  }
}

}  // namespace

std::unique_ptr<uint8_t[]> renderText(const stbtt_fontinfo* font, float pixelHeight, const char* text,
                                      float startX, float verticalShift, int32_t* outWidth,
                                      int32_t* outHeight) {
  setOut(outWidth, 0);
  setOut(outHeight, 0);
  if (font == nullptr || !std::isfinite(pixelHeight) || !(pixelHeight > 0.0f) || !std::isfinite(startX) ||
      !std::isfinite(verticalShift))
    return nullptr;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
  if (ascent - descent <= 0) return nullptr;
  const float scale = pixelHeight / float(ascent - descent);
  // A text wider or deeper than the kit's largest picture is refused before anything reaches an int.
  constexpr float kLimit = float(VSTGUI::kMaxPictureSide);
  if (!(float(ascent) * scale < kLimit)) return nullptr;
  const int32_t baseline = static_cast<int32_t>(float(ascent) * scale);
  if (text == nullptr) text = "";

  std::vector<int> glyphs;
  for (const char* p = text;;) {
    const uint32_t cp = decodeUtf8(p);
    if (cp == 0) break;
    glyphs.push_back(stbtt_FindGlyphIndex(font, int(cp)));
  }

  std::vector<GlyphPlacement> placements;
  placements.reserve(glyphs.size());
  float x = startX;
  int32_t maxDescent = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const int g = glyphs[i];
    placements.push_back({g, static_cast<int32_t>(x), x - std::floor(x)});
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    const int yMin = stbtt_GetGlyphBox(font, g, &bx0, &by0, &bx1, &by1) ? by0 : 0;
    const float descentPixels = -std::floor(float(yMin) * scale);
    if (descentPixels > kLimit) return nullptr;
    maxDescent = std::max(maxDescent, static_cast<int32_t>(descentPixels));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(font, g, &advance, &bearing);
    const int next = i + 1 < glyphs.size() ? glyphs[i + 1] : 0;
    const int kern = stbtt_GetGlyphKernAdvance(font, g, next);
    x += float(advance + kern) * scale;
    if (!(std::fabs(x) < kLimit)) return nullptr;
  }
  const int32_t width = std::max(0, static_cast<int32_t>(std::ceil(x)));
  const int32_t height = baseline + maxDescent + 1;
  setOut(outWidth, width);
  setOut(outHeight, height);
  if (width == 0 || height <= 0) return nullptr;
  if (height > VSTGUI::kMaxPictureSide) return nullptr;

  const std::size_t bytes = std::size_t(width) * height;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
  if (buffer == nullptr) return nullptr;
  std::memset(buffer.get(), 0, bytes);
  std::vector<uint8_t> scratch;
  for (const GlyphPlacement& place : placements)
    addGlyph(font, place, scale, verticalShift, baseline, buffer.get(), width, height, scratch);
  return buffer;
}
