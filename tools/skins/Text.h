#pragma once
// Text for the skin generator, drawn with stb_truetype from the same font file the editor embeds.
#include <stb_truetype.h>

#include <string>
#include <vector>

#include "Image.h"

namespace skins {

class Font {
 public:
  // Reads the font file; ok() tells whether stb_truetype accepted it.
  explicit Font(const std::string& path);
  bool ok() const { return ok_; }
  const stbtt_fontinfo& info() const { return info_; }
  // Heights of the flat tops of capitals, lower-case letters and the depth of descenders, in font units.
  float capHeight() const { return cap_; }
  float xHeight() const { return xHeight_; }
  float descender() const { return descender_; }

  // Width of a text whose capitals are capPx pixels high, with the given extra tracking per letter.
  float textWidth(const std::string& text, float capPx, float tracking = 0) const;
  // Draws a text with its baseline at y; x is the left edge, the centre or the right edge by align
  // (-1, 0, 1).
  void draw(Image& img, const std::string& text, float capPx, float x, float y, Colour c, int align = -1,
            float tracking = 0) const;

 private:
  std::vector<unsigned char> data_;
  stbtt_fontinfo info_{};
  bool ok_ = false;
  float cap_ = 0, xHeight_ = 0, descender_ = 0;
};

// The glyph order of the editor's bitmap-strip fonts.
extern const char kStripGlyphs[];

// Renders a bitmap-font strip: one cell of cellWidth columns per glyph of kStripGlyphs (as many as fit
// in width), light glyphs on black. Each glyph's ink starts at the cell's first column and never reaches
// past its last, because the editor measures a glyph's width from the last lit column of its cell. The
// outlines are fitted to whole-pixel zones (baseline, x-height, capitals, descenders) so the tiny sizes
// stay crisp.
Image renderStrip(const Font& font, int width, int height, int cellWidth, int capPx, int xHeightPx,
                  int descenderPx);

}  // namespace skins
