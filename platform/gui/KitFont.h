#pragma once
// The kit's standard TrueType face (the embedded resource TTF "KITFONT"), rasterised with stb_truetype.
// Sizes are em heights in pixels, as text sizes are given everywhere in the editor.
#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {

class KitFont {
 public:
  // The process-wide face, loaded on first use; valid() is false when the resource is missing or unreadable.
  static KitFont& standard();

  bool valid() const { return valid_; }
  // Ascent above and descent below the baseline, in whole pixels (rounded up) at a size.
  int32_t ascent(float size) const;
  int32_t descent(float size) const;
  // Advance of a UTF-8 text in pixels (kerning included), rounded up.
  int32_t measure(const char* utf8, float size) const;

  // Calls `plot(x, y, coverage)` for every inked pixel of the text, the baseline's left end at (x0,
  // baseline).
  template <typename Plot>
  void render(const char* utf8, float size, int32_t x0, int32_t baseline, Plot&& plot) const;

  // Reads one code point and advances the cursor; malformed bytes read as U+FFFD, the NUL is never passed.
  static uint32_t decodeUtf8(const char*& cursor);

 private:
  KitFont();
  struct GlyphRun {
    int32_t codepoint;
    float penX;
  };
  float scaleFor(float size) const;
  void layout(const char* utf8, float scale, std::vector<GlyphRun>& runs, float& endX) const;
  // Rasterises one glyph into `scratch`; answers its box relative to the pen (x0, y0) and size.
  bool rasterise(int32_t codepoint, float scale, float shiftX, std::vector<uint8_t>& scratch, int32_t& x0,
                 int32_t& y0, int32_t& w, int32_t& h) const;

  std::vector<unsigned char> data_;
  std::vector<unsigned char> info_;  // the stb_truetype font record, kept opaque here
  bool valid_ = false;
  int32_t ascentUnits_ = 0;
  int32_t descentUnits_ = 0;
};

template <typename Plot>
void KitFont::render(const char* utf8, float size, int32_t x0, int32_t baseline, Plot&& plot) const {
  if (!valid_ || utf8 == nullptr || size <= 0) return;
  const float scale = scaleFor(size);
  std::vector<GlyphRun> runs;
  float endX = 0;
  layout(utf8, scale, runs, endX);
  std::vector<uint8_t> scratch;
  for (const GlyphRun& run : runs) {
    const int32_t whole = static_cast<int32_t>(run.penX);
    int32_t gx = 0, gy = 0, w = 0, h = 0;
    if (!rasterise(run.codepoint, scale, run.penX - whole, scratch, gx, gy, w, h)) continue;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t c = scratch[std::size_t(y) * w + x];
        if (c != 0) plot(x0 + whole + gx + x, baseline + gy + y, c);
      }
  }
}

}  // namespace VSTGUI
