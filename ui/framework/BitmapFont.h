#pragma once
// The editor's small pixel font, drawn from a skin strip that holds every glyph side by side in one row
// of equal cells, light on black. Each glyph's width is measured from the strip itself, so the skin alone
// decides the proportional spacing; the strip's colour channels act as per-channel coverage.
#include <cstdint>

class CDIB;

// The glyphs of a strip, in cell order.
inline constexpr char kBitmapFontGlyphOrder[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";

class BitmapFont {
 public:
  // A font over a strip that the caller keeps alive (normally the bitmap cache's). A missing strip or one
  // without pixels gives an empty font: it draws nothing and measures only spaces.
  explicit BitmapFont(const CDIB* strip);

  // Draws one glyph with its top-left corner at (x, y) into 32-bit pixels of `stride` bytes per row and
  // `height` rows; the colour here holds blue in bits 0-7, green in 8-15, red in 16-23. Answers the
  // advance: the drawn width after clipping plus the spacing (a space: space width plus spacing; a
  // character without a glyph: 0).
  int32_t drawChar(uint8_t* pixels, int32_t stride, int32_t height, int32_t x, int32_t y, char character,
                   uint32_t colour, float opacity) const;
  int32_t drawChar(CDIB& destination, int32_t x, int32_t y, char character, uint32_t colour,
                   float opacity) const;
  // Draws a NUL-terminated text from (x, y) in a 0x00BBGGRR colour. Answers the total advance.
  int32_t drawString(uint8_t* pixels, int32_t stride, int32_t height, int32_t x, int32_t y, const char* text,
                     uint32_t colour, float opacity) const;
  int32_t drawString(CDIB& destination, int32_t x, int32_t y, const char* text, uint32_t colour,
                     float opacity) const;
  // The advance drawString would make for the text.
  int32_t getStringWidth(const char* text) const;
  // Measures every glyph's width from the strip (the constructor does this once).
  void measureGlyphWidths();

  // Pixels after every glyph and after a space.
  int32_t getSpacing() const { return spacing; }
  // The advance of a space before the spacing: 3, or 0 to close spaces up.
  int32_t getSpaceWidth() const { return spaceWidth; }
  void setSpaceWidth(int32_t width) { spaceWidth = width; }
  // With fixed width every glyph advances by the cell width and sits centred in it.
  bool isFixedWidth() const { return fixedWidth; }
  void setFixedWidth(bool state) { fixedWidth = state; }
  int32_t getCellWidth() const { return cellWidth; }
  int32_t getGlyphHeight() const { return glyphHeight; }
  int32_t getGlyphCount() const { return glyphCount; }
  // The measured width of a glyph index, 0 for an index beyond the strip.
  int32_t getGlyphWidth(int32_t glyph) const {
    return glyph >= 0 && glyph < glyphCount ? glyphWidths[glyph] : 0;
  }
  // The glyph index of a character, 255 for none.
  uint8_t glyphOf(char character) const { return characterMap[static_cast<unsigned char>(character)]; }
  const CDIB* getStrip() const { return strip; }

 private:
  const CDIB* strip = nullptr;
  uint8_t glyphWidths[256] = {};
  uint8_t characterMap[256] = {};
  int32_t spacing = 1;
  int32_t spaceWidth = 3;
  bool fixedWidth = false;
  int32_t stride = 0;
  int32_t cellWidth = 7;
  int32_t glyphHeight = 9;
  int32_t glyphCount = 0;
  const uint8_t* pixels = nullptr;
  int32_t stripWidth = 0;
};
