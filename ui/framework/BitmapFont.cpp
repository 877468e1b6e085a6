#include "ui/framework/BitmapFont.h"

#include <algorithm>
#include <cstring>

#include "ui/framework/CDIB.h"

BitmapFont::BitmapFont(const CDIB* strip) : strip(strip) {
  // The large strip is the only one 11 pixels high; everything else is read as the small one.
  if (strip != nullptr && strip->height() == 11) cellWidth = 9, spacing = 2, glyphHeight = 11;
  std::memset(characterMap, 255, sizeof characterMap);
  if (strip == nullptr || strip->pixels() == nullptr) return;
  // A strip lower than its cells still draws and measures only the rows it has.
  glyphHeight = std::min(glyphHeight, strip->height());
  stride = strip->stride();
  pixels = strip->pixels();
  stripWidth = strip->width();
  glyphCount = std::min<int32_t>(stripWidth / cellWidth, int32_t(sizeof kBitmapFontGlyphOrder - 1));
  for (int32_t i = 0; i < glyphCount; ++i)
    characterMap[static_cast<unsigned char>(kBitmapFontGlyphOrder[i])] = i;
  characterMap[static_cast<unsigned char>(' ')] = 0;
  spaceWidth = 3;
  measureGlyphWidths();
}

void BitmapFont::measureGlyphWidths() {
  for (int32_t i = 0; i < glyphCount; ++i) {
    // The glyph ends at the last column of its cell with any ink in the blue channel.
    int32_t width = cellWidth;
    while (width > 1) {
      const uint8_t* column = pixels + 4 * (i * cellWidth + width - 1);
      uint32_t sum = 0;
      for (int32_t row = 0; row < glyphHeight; ++row) sum += column[std::ptrdiff_t(row) * stride];
      if (sum != 0) break;
      --width;
    }
    glyphWidths[i] = static_cast<uint8_t>(width);
  }
}

int32_t BitmapFont::drawChar(uint8_t* destination, int32_t destinationStride, int32_t destinationHeight,
                             int32_t x, int32_t y, char character, uint32_t colour, float opacity) const {
  const uint8_t g = characterMap[static_cast<unsigned char>(character)];
  if (g >= glyphCount || destination == nullptr) return 0;
  if (int64_t(x) * 4 > destinationStride) return 0;
  if (character == ' ') return spaceWidth + spacing;

  int32_t w = glyphWidths[g];
  int32_t sourceColumn = g * cellWidth;
  if (x < 0) {
    w += x;
    sourceColumn -= x;
    x = 0;
  }
  if (w <= 0) return 0;
  if (fixedWidth) {
    w = cellWidth;
    x += (cellWidth - glyphWidths[g]) / 2;
  }
  // Never past the strip's right edge (a clipped glyph drawn at fixed width would otherwise reach it).
  w = std::min(w, stripWidth - sourceColumn);
  if (int64_t(x + w) * 4 > destinationStride) w = destinationStride / 4 - x;
  w = std::max(w, 0);

  const float scale = opacity / 255.0f;
  const float target[3] = {float(colour & 255), float((colour >> 8) & 255), float((colour >> 16) & 255)};
  for (int32_t row = 0; row < glyphHeight; ++row) {
    const int64_t dy = int64_t(y) + row;
    if (dy < 0 || dy >= destinationHeight) continue;
    const uint8_t* s = pixels + std::ptrdiff_t(row) * stride + 4 * sourceColumn;
    uint8_t* d = destination + std::ptrdiff_t(dy) * destinationStride + 4 * std::ptrdiff_t(x);
    for (int32_t i = 0; i < w; ++i, s += 4, d += 4) {
      for (int c = 0; c < 3; ++c) {
        const float v = float(s[c]) * scale * (target[c] - float(d[c])) + float(d[c]);
        d[c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
  return w + spacing;
}

int32_t BitmapFont::drawChar(CDIB& destination, int32_t x, int32_t y, char character, uint32_t colour,
                             float opacity) const {
  return drawChar(destination.pixels(), destination.stride(), destination.height(), x, y, character, colour,
                  opacity);
}

int32_t BitmapFont::drawString(uint8_t* destination, int32_t destinationStride, int32_t destinationHeight,
                               int32_t x, int32_t y, const char* text, uint32_t colour, float opacity) const {
  if (text == nullptr) return 0;
  // The glyph drawing takes blue in the low byte.
  const uint32_t blueLow = ((colour & 255) << 16) | (colour & 0xFF00) | ((colour >> 16) & 255);
  const int32_t start = x;
  for (const char* p = text; *p != '\0'; ++p)
    x += drawChar(destination, destinationStride, destinationHeight, x, y, *p, blueLow, opacity);
  return x - start;
}

int32_t BitmapFont::drawString(CDIB& destination, int32_t x, int32_t y, const char* text, uint32_t colour,
                               float opacity) const {
  return drawString(destination.pixels(), destination.stride(), destination.height(), x, y, text, colour,
                    opacity);
}

int32_t BitmapFont::getStringWidth(const char* text) const {
  if (text == nullptr) return 0;
  int32_t width = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ') {
      width += spaceWidth + spacing;
      continue;
    }
    const uint8_t g = characterMap[static_cast<unsigned char>(*p)];
    if (g < glyphCount) width += (fixedWidth ? cellWidth : glyphWidths[g]) + spacing;
  }
  return width;
}
