#define STB_TRUETYPE_IMPLEMENTATION
#include "Text.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace skins {

const char kStripGlyphs[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";

namespace {

// Top of a glyph's bounding box in font units (0 when the font lacks it).
float glyphTop(const stbtt_fontinfo& info, int codepoint) {
  int x0, y0, x1, y1;
  int g = stbtt_FindGlyphIndex(&info, codepoint);
  return g && stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1) ? float(y1) : 0.0f;
}
float glyphBottom(const stbtt_fontinfo& info, int codepoint) {
  int x0, y0, x1, y1;
  int g = stbtt_FindGlyphIndex(&info, codepoint);
  return g && stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1) ? float(y0) : 0.0f;
}

}  // namespace

Font::Font(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (data_.empty()) return;
  ok_ = stbtt_InitFont(&info_, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0)) != 0;
  if (!ok_) return;
  // Flat-topped letters give the zone heights without their round overshoot.
  cap_ = glyphTop(info_, 'H');
  xHeight_ = glyphTop(info_, 'x');
  descender_ = -glyphBottom(info_, 'p');
  ok_ = cap_ > 0 && xHeight_ > 0 && descender_ > 0;
}

float Font::textWidth(const std::string& text, float capPx, float tracking) const {
  float scale = capPx / cap_, x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int g = stbtt_FindGlyphIndex(&info_, static_cast<unsigned char>(text[i]));
    int advance, lsb;
    stbtt_GetGlyphHMetrics(&info_, g, &advance, &lsb);
    x += advance * scale + (i + 1 < text.size() ? tracking : 0);
    if (i + 1 < text.size())
      x += stbtt_GetGlyphKernAdvance(&info_, g,
                                     stbtt_FindGlyphIndex(&info_, static_cast<unsigned char>(text[i + 1]))) *
           scale;
  }
  return x;
}

void Font::draw(Image& img, const std::string& text, float capPx, float x, float y, Colour c, int align,
                float tracking) const {
  float scale = capPx / cap_;
  if (align == 0) x -= textWidth(text, capPx, tracking) * 0.5f;
  if (align > 0) x -= textWidth(text, capPx, tracking);
  for (size_t i = 0; i < text.size(); ++i) {
    int g = stbtt_FindGlyphIndex(&info_, static_cast<unsigned char>(text[i]));
    float fx = std::floor(x), sub = x - fx;
    int bx0, by0, bx1, by1;
    stbtt_GetGlyphBitmapBoxSubpixel(&info_, g, scale, scale, sub, 0, &bx0, &by0, &bx1, &by1);
    int w = bx1 - bx0, h = by1 - by0;
    if (w > 0 && h > 0) {
      std::vector<unsigned char> cov(static_cast<size_t>(w) * h);
      stbtt_MakeGlyphBitmapSubpixel(&info_, cov.data(), w, h, w, scale, scale, sub, 0, g);
      int ox = int(fx) + bx0, oy = int(std::lround(y)) + by0;
      for (int j = 0; j < h; ++j)
        for (int k = 0; k < w; ++k) img.blend(ox + k, oy + j, c, cov[size_t(j) * w + k] / 255.0f);
    }
    int advance, lsb;
    stbtt_GetGlyphHMetrics(&info_, g, &advance, &lsb);
    x += advance * scale + tracking;
    if (i + 1 < text.size())
      x += stbtt_GetGlyphKernAdvance(&info_, g,
                                     stbtt_FindGlyphIndex(&info_, static_cast<unsigned char>(text[i + 1]))) *
           scale;
  }
}

Image renderStrip(const Font& font, int width, int height, int cellWidth, int capPx, int xHeightPx,
                  int descenderPx) {
  const stbtt_fontinfo& info = font.info();
  Image strip(width, height);
  const int baseline = capPx;  // capitals fill the rows above it, descenders the rows below
  const float cap = font.capHeight(), xh = font.xHeight(), desc = font.descender();
  // Overshoot of round letters is pulled onto the zone line: at seven pixels a tenth of a pixel of
  // overshoot only smears the line it belongs to.
  const float snap = cap * 0.035f;
  auto zoneY = [&](float y) {
    if (y > cap && y < cap + snap) y = cap;
    if (y > xh && y < xh + snap) y = xh;
    if (y < 0 && y > -snap) y = 0;
    if (y <= 0) return y * descenderPx / desc;
    if (y <= xh) return y * xHeightPx / xh;
    return xHeightPx + (y - xh) * (capPx - xHeightPx) / (cap - xh);
  };
  const float nominal = capPx / cap;
  const int count = width / cellWidth;
  for (int i = 0; i < count && kStripGlyphs[i]; ++i) {
    int g = stbtt_FindGlyphIndex(&info, static_cast<unsigned char>(kStripGlyphs[i]));
    stbtt_vertex* vertices = nullptr;
    int n = stbtt_GetGlyphShape(&info, g, &vertices);
    int x0, y0, x1, y1;
    if (n <= 0 || !stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1)) {
      stbtt_FreeShape(&info, vertices);
      continue;
    }
    // The wide letters (M, W, m, w, %) are condensed into the cell rather than clipped.
    float sx = std::min(nominal, (cellWidth - 0.05f) / float(x1 - x0));
    auto mapX = [&](short v) { return short(std::lround((v - x0) * sx * 64)); };
    auto mapY = [&](short v) { return short(std::lround(zoneY(v) * 64)); };
    for (int k = 0; k < n; ++k) {
      stbtt_vertex& v = vertices[k];
      v.x = mapX(v.x), v.y = mapY(v.y);
      v.cx = mapX(v.cx), v.cy = mapY(v.cy);
      v.cx1 = mapX(v.cx1), v.cy1 = mapY(v.cy1);
    }
    // Rasterised with room on every side (the rasteriser must see every edge), then cut to the cell.
    const int pad = 2, padY = 4;
    std::vector<unsigned char> cell(static_cast<size_t>(cellWidth + 2 * pad) * (height + 2 * padY));
    stbtt__bitmap bm{cellWidth + 2 * pad, height + 2 * padY, cellWidth + 2 * pad, cell.data()};
    stbtt_Rasterize(&bm, 0.1f, vertices, n, 1 / 64.0f, 1 / 64.0f, float(pad), float(baseline + padY), 0, 0, 1,
                    nullptr);
    stbtt_FreeShape(&info, vertices);
    // A barely lit column would count as ink and widen the glyph by a whole pixel; such faint edges are
    // dropped, then the ink is moved to the cell's first column.
    auto value = [&](int x, int y) { return int(cell[size_t(y + padY) * bm.stride + x]); };
    int first = -1;
    for (int x = 0; x < bm.w && first < 0; ++x)
      for (int y = 0; y < height; ++y)
        if (value(x, y) >= 28) {
          first = x;
          break;
        }
    if (first < 0) continue;
    for (int x = first; x < bm.w && x - first < cellWidth; ++x)
      for (int y = 0; y < height; ++y) {
        int v = value(x, y);
        if (v < 28) continue;
        // A gentle gamma lifts the anti-aliased edges, which otherwise look thin on a dark ground.
        float c = std::pow(v / 255.0f, 0.8f);
        strip.at(i * cellWidth + x - first, y) = Pixel{c, c, c, 1};
      }
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) strip.at(x, y).a = 1;
  return strip;
}

}  // namespace skins
