/*
 * Loads the embedded face once and turns UTF-8 text into pen positions and glyph coverage through
 * stb_truetype. Text is decoded one code point at a time, layout gives each a pen position with
 * kerning, and measure takes the end of that run while the render template rasterises each glyph
 * at its position. When loading fails, valid_ stays false and the public metrics, measuring and
 * rendering answer 0 or draw nothing.
 */
#include "platform/gui/KitFont.h"

#include <cmath>
#include <cstring>

#include "platform/win/Resources.h"

// Private to this file so that other users of stb_truetype in the program keep their own copy; the parts
// of the library this file does not call are expected to go unused.
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

namespace VSTGUI {

namespace {
const stbtt_fontinfo* fontInfo(const std::vector<unsigned char>& record) {
  return reinterpret_cast<const stbtt_fontinfo*>(record.data());
}
}  // namespace

KitFont& KitFont::standard() {
  static KitFont font;
  return font;
}

KitFont::KitFont() {
  const ResourceEntry* entry = findResource("KITFONT", "TTF");
  if (entry == nullptr || sizeofResource(entry) == 0) return;
  const auto* bytes = static_cast<const unsigned char*>(loadResource(entry));
  // stb_truetype keeps a pointer to these bytes instead of copying them, so data_ must stay
  // unchanged for as long as the record in info_ is used.
  data_.assign(bytes, bytes + sizeofResource(entry));
  info_.assign(sizeof(stbtt_fontinfo), 0);
  auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
  const int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
  if (offset < 0 || stbtt_InitFont(info, data_.data(), offset) == 0) return;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
  ascentUnits_ = ascent;
  descentUnits_ = descent;
  valid_ = true;
}

// Does not test valid_ itself: without an initialised font record the call would read an empty
// buffer, so callers check first.
float KitFont::scaleFor(float size) const { return stbtt_ScaleForMappingEmToPixels(fontInfo(info_), size); }

int32_t KitFont::ascent(float size) const {
  return valid_ ? static_cast<int32_t>(std::ceil(ascentUnits_ * scaleFor(size))) : 0;
}

int32_t KitFont::descent(float size) const {
  // Descent is negative in font units, hence the sign change before rounding up: -434 units at a
  // scale of 0.01 give 4.34, so 5 pixels.
  return valid_ ? static_cast<int32_t>(std::ceil(-descentUnits_ * scaleFor(size))) : 0;
}

uint32_t KitFont::decodeUtf8(const char*& cursor) {
  const auto* s = reinterpret_cast<const unsigned char*>(cursor);
  const unsigned lead = s[0];
  if (lead == 0) return 0;
  int extra = 0;
  uint32_t cp = 0;
  if (lead < 0x80) {
    cursor += 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    cursor += 1;
    return 0xFFFD;
  }
  // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
  for (int i = 1; i <= extra; ++i) {
    if ((s[i] & 0xC0) != 0x80) {  // also stops at the NUL
      // Skips the bytes accepted so far but not the offending one, which is read afresh next time:
      // C3 41 yields U+FFFD and then the letter A.
      cursor += i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  cursor += extra + 1;
  return cp;
}

void KitFont::layout(const char* utf8, float scale, std::vector<GlyphRun>& runs, float& endX) const {
  const stbtt_fontinfo* info = fontInfo(info_);
  float x = 0;
  int32_t previous = -1;
  for (const char* p = utf8;;) {
    const uint32_t cp = decodeUtf8(p);
    if (cp == 0) break;
    // Kerning belongs to the pair, so it moves the pen before this glyph's position is stored; -1
    // marks that the first glyph has no predecessor.
    if (previous >= 0) x += scale * stbtt_GetCodepointKernAdvance(info, previous, static_cast<int>(cp));
    runs.push_back({static_cast<int32_t>(cp), x});
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, static_cast<int>(cp), &advance, &bearing);
    x += scale * advance;
    previous = static_cast<int32_t>(cp);
  }
  endX = x;
}

int32_t KitFont::measure(const char* utf8, float size) const {
  if (!valid_ || utf8 == nullptr || size <= 0) return 0;
  std::vector<GlyphRun> runs;
  float endX = 0;
  layout(utf8, scaleFor(size), runs, endX);
  return static_cast<int32_t>(std::ceil(endX));
}

bool KitFont::rasterise(int32_t codepoint, float scale, float shiftX, std::vector<uint8_t>& scratch,
                        int32_t& x0, int32_t& y0, int32_t& w, int32_t& h) const {
  const stbtt_fontinfo* info = fontInfo(info_);
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  // shiftX is the fraction of the pen position, 0.25 for a pen at 12.25. The box and the bitmap
  // must get the same scale and shift, or the glyph would not fit its buffer.
  stbtt_GetCodepointBitmapBoxSubpixel(info, codepoint, scale, scale, shiftX, 0, &ix0, &iy0, &ix1, &iy1);
  w = ix1 - ix0;
  h = iy1 - iy0;
  // A glyph without ink, such as a space, ends here and render skips it; the gap remains because
  // layout has already advanced the pen. The upper limit bounds the scratch buffer.
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  scratch.assign(std::size_t(w) * h, 0);
  stbtt_MakeCodepointBitmapSubpixel(info, scratch.data(), w, h, w, scale, scale, shiftX, 0, codepoint);
  x0 = ix0;
  y0 = iy0;
  return true;
}

}  // namespace VSTGUI
