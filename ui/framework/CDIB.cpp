#include "ui/framework/CDIB.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/win/Resources.h"

using VSTGUI::CBitmap;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::CView;

namespace {

inline uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

inline bool finite(float v) { return std::isfinite(v); }

}  // namespace

CDIB::CDIB(int32_t width, int32_t height, int32_t alpha) {
  allocate(width, height);
  pixels_ = CBitmap::getBits();
  stride_ = pixels_ != nullptr ? 4 * getWidth() : 0;
  ownsDibSection_ = 1;
  setNoAlpha(alpha == 0);
}

CDIB::CDIB(const uint8_t* mask, int32_t width, int32_t height, int32_t colour) : CDIB(width, height, 1) {
  fillFromCoverage(mask, colour);
}

CDIB::CDIB(int32_t resourceNumber) {
  // The kit decodes the image for its own drawing (its resource description stays empty); the views read
  // and blend from the copy made here.
  if (const ResourceEntry* entry = findResource(resourceNumber, "PNG"))
    loadFromPng(::loadResource(entry), sizeofResource(entry));
  const uint8_t* decoded = CBitmap::getBits();
  if (decoded != nullptr && getWidth() > 0 && getHeight() > 0) {
    const std::size_t bytes = std::size_t(getWidth()) * getHeight() * 4;
    resourceCopy_.reset(new (std::nothrow) uint8_t[bytes]);
    if (resourceCopy_ != nullptr) {
      std::memcpy(resourceCopy_.get(), decoded, bytes);
      pixels_ = resourceCopy_.get();
      stride_ = 4 * getWidth();
    }
  }
  ownsDibSection_ = 0;
}

CDIB::~CDIB() = default;

void CDIB::blitTinted(CDIB* destination, const CRect& destinationRect, const CPoint& sourcePoint,
                      int32_t colour) const {
  if (destination == nullptr || destination->pixels_ == nullptr || pixels_ == nullptr) return;
  // The block is clipped to both bitmaps, so a rectangle or source point partly outside reads and writes
  // only pixels that exist.
  int64_t columns = std::min<int64_t>(width(), destinationRect.width());
  int64_t rows = std::min<int64_t>(height(), destinationRect.height());
  int64_t sx = sourcePoint.h, sy = sourcePoint.v;
  int64_t dx = destinationRect.left, dy = destinationRect.top;
  if (sx < 0) columns += sx, dx -= sx, sx = 0;
  if (sy < 0) rows += sy, dy -= sy, sy = 0;
  if (dx < 0) columns += dx, sx -= dx, dx = 0;
  if (dy < 0) rows += dy, sy -= dy, dy = 0;
  columns = std::min({columns, width() - sx, destination->width() - dx});
  rows = std::min({rows, height() - sy, destination->height() - dy});
  if (columns <= 0 || rows <= 0) return;

  const int32_t tint[3] = {(colour >> 16) & 255, (colour >> 8) & 255, colour & 255};  // memory order b, g, r
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* s = pixelAt(int32_t(sx), int32_t(sy + r));
    uint8_t* d = destination->pixelAt(int32_t(dx), int32_t(dy + r));
    for (int64_t c = 0; c < columns; ++c, s += 4, d += 4) {
      const int32_t as = s[3], ad = d[3];
      for (int k = 0; k < 3; ++k) {
        // The shift floors towards minus infinity; the sum saturates instead of wrapping, which only a
        // destination colour brighter than its own alpha could otherwise reach.
        const int32_t change = ((s[k] * tint[k] - ad * d[k]) * as) >> 16;
        d[k] = clampByte(d[k] + change);
      }
      d[3] = static_cast<uint8_t>(as + (((255 - as) * ad) >> 8));
    }
  }
}

void CDIB::fillFromCoverage(const uint8_t* mask, int32_t colour) {
  if (pixels_ == nullptr || mask == nullptr) return;
  const uint32_t b = (colour >> 16) & 255, g = (colour >> 8) & 255, r = colour & 255;
  const std::size_t count = std::size_t(width()) * height();
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t m = mask[i];
    uint8_t* p = pixels_ + 4 * i;
    p[0] = static_cast<uint8_t>((m * b) >> 8);
    p[1] = static_cast<uint8_t>((m * g) >> 8);
    p[2] = static_cast<uint8_t>((m * r) >> 8);
    p[3] = static_cast<uint8_t>(m);
  }
}

void CDIB::plotSubPixel(float x, float y, float red, float green, float blue, float blueOpacity,
                        float greenOpacity, float redOpacity) {
  if (pixels_ == nullptr) return;
  const int32_t w = width(), h = height();
  if (y > float(h - 2)) y = float(h - 2);
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  // Compared as floats, so that a point far outside (or not a number) never reaches an integer.
  if (!(fx0 >= 0.0f && fy0 >= 0.0f && fx0 < float(w - 1) && fy0 < float(h - 1))) return;
  const int32_t ix = static_cast<int32_t>(fx0), iy = static_cast<int32_t>(fy0);
  const float fx = x - float(ix), fy = y - float(iy);
  const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  uint8_t* const targets[4] = {pixelAt(ix, iy), pixelAt(ix + 1, iy), pixelAt(ix, iy + 1),
                               pixelAt(ix + 1, iy + 1)};
  const float value[3] = {blue, green, red};
  const float opacity[3] = {blueOpacity, greenOpacity, redOpacity};
  for (int i = 0; i < 4; ++i) {
    const float wgt = weights[i];
    uint8_t* p = targets[i];
    for (int c = 0; c < 3; ++c) {
      float v = (1.0f - wgt * opacity[c] / 255.0f) * float(p[c]) + wgt * value[c];
      v = std::min(v, 255.0f);
      p[c] = v > 0.0f ? static_cast<uint8_t>(v) : 0;  // NaN and below-zero results read as 0
    }
  }
}

void CDIB::drawGradientLine(float x1, float y1, float x2, float y2, int32_t startColour, int32_t endColour) {
  if (pixels_ == nullptr) return;
  const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  const double count = double(length) + 1.5;
  if (!(count < double(std::numeric_limits<int32_t>::max()))) return;  // not a number, or no real line
  const int32_t n = static_cast<int32_t>(count);
  const float step = 1.0f / float(n);
  float x = x1, y = y1;
  float r = float(startColour & 255), g = float((startColour >> 8) & 255),
        b = float((startColour >> 16) & 255);
  const float sx = (x2 - x1) * step, sy = (y2 - y1) * step;
  const float sr = (float(endColour & 255) - r) * step;
  const float sg = (float((endColour >> 8) & 255) - g) * step;
  const float sb = (float((endColour >> 16) & 255) - b) * step;
  for (int32_t i = 0; i < n; ++i) {
    plotSubPixel(x, y, r, g, b, 255.0f, 255.0f, 255.0f);
    x += sx, y += sy, r += sr, g += sg, b += sb;
  }
}

void CDIB::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  if (pixels_ == nullptr) return;
  // 64-bit so that end points anywhere in the 32-bit range walk without overflow.
  int64_t ax = x1, ay = y1, bx = x2, by = y2;
  const bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
  if (steep) std::swap(ax, ay), std::swap(bx, by);
  if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
  const int64_t dx = bx - ax, dy = std::llabs(by - ay);
  int64_t error = dx / 2;
  const int64_t ystep = ay < by ? 1 : -1;
  const uint8_t b = (colour >> 16) & 255, g = (colour >> 8) & 255, r = colour & 255;
  const int64_t w = width(), h = height();
  int64_t y = ay;
  for (int64_t x = ax; x <= bx; ++x) {
    const int64_t px = steep ? y : x, py = steep ? x : y;
    if (px >= 0 && py >= 0 && px < w && py < h) {
      uint8_t* p = pixelAt(int32_t(px), int32_t(py));
      p[0] = b, p[1] = g, p[2] = r;
    }
    error -= dy;
    if (error < 0) y += ystep, error += dx;
  }
}

void CDIB::blendThick(uint8_t* pixel, int32_t weight, int32_t red, int32_t green, int32_t blue) {
  if (blendRecord_ != nullptr)
    blendRecord_->push_back({uint32_t(pixel - pixels_), weight, uint32_t(red | green << 8 | blue << 16)});
  const int32_t value[3] = {blue, green, red};
  for (int c = 0; c < 3; ++c) {
    const int32_t d = pixel[c];
    pixel[c] = static_cast<uint8_t>(d + (((value[c] - d) * weight) >> 16));
  }
}

void CDIB::replayBlends(const std::vector<Blend>& record) {
  if (pixels_ == nullptr) return;
  const std::size_t bytes = std::size_t(stride_) * std::size_t(std::max(height(), 0));
  for (const Blend& b : record)
    if (b.offset + 3u <= bytes)
      blendThick(pixels_ + b.offset, b.weight, int32_t(b.colour & 255u), int32_t((b.colour >> 8) & 255u),
                 int32_t((b.colour >> 16) & 255u));
}

namespace {

struct Point {
  float x, y;
};

// Keeps the part of a convex polygon on one side of a horizontal line (Sutherland-Hodgman, one edge).
// keepBelow: keep y >= line, else y <= line. Answers the new point count (at most count + 1).
int clipToRowEdge(const Point* in, int count, float line, bool keepBelow, Point* out) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const Point& a = in[i];
    const Point& b = in[(i + 1) % count];
    const bool aIn = keepBelow ? a.y >= line : a.y <= line;
    const bool bIn = keepBelow ? b.y >= line : b.y <= line;
    if (aIn) out[n++] = a;
    if (aIn != bIn) out[n++] = {a.x + (b.x - a.x) * ((line - a.y) / (b.y - a.y)), line};
  }
  return n;
}

// The 16.16 weight of a coverage at an opacity; never more than full, so the blend cannot overshoot the
// colour when the area comes out a rounding step above 1.
inline int32_t weightOf(float coverage, float opacity) {
  const float k = coverage * opacity * 65536.0f;
  if (!(k > 0.0f)) return 0;
  return k >= 65536.0f ? 65536 : static_cast<int32_t>(k);
}

// The range of whole pixels [first, last) that [low, high] touches inside 0..limit, or an empty one.
inline bool pixelSpan(float low, float high, int32_t limit, int32_t& first, int32_t& last) {
  const float f = std::max(0.0f, std::floor(low));
  const float l = std::min(float(limit), std::ceil(high));
  if (!(f < l)) return false;
  first = static_cast<int32_t>(f);
  last = static_cast<int32_t>(l);
  return true;
}

// Length of [low, high] inside the unit interval of pixel k.
inline float overlap(float low, float high, int32_t k) {
  const float a = std::max(low, float(k)), b = std::min(high, float(k + 1));
  return b > a ? b - a : 0.0f;
}

}  // namespace

void CDIB::drawThickLine(float x1, float y1, float x2, float y2, float width, int32_t red, int32_t green,
                         int32_t blue, float opacity) {
  if (pixels_ == nullptr) return;
  if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2) || !finite(width) || !finite(opacity)) return;
  red = std::clamp(red, 0, 255), green = std::clamp(green, 0, 255), blue = std::clamp(blue, 0, 255);
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  const float dx = x2 - x1, dy = y2 - y1;
  if (dx == 0.0f) {
    drawThickVerticalLine(x1, y1, y2, width, red, green, blue, opacity);
    return;
  }
  if (dy == 0.0f) {
    drawThickHorizontalLine(x1, x2, y1, width, red, green, blue, opacity);
    return;
  }
  float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0f) length = 0.001f;
  const float p = (1.0f / length) * (width * 0.5f);
  const float o = dy * p, t = dx * p;
  const Point quad[4] = {{x1 + o, y1 - t}, {x1 - o, y1 + t}, {x2 - o, y2 + t}, {x2 + o, y2 - t}};
  float minY = quad[0].y, maxY = quad[0].y;
  for (const Point& q : quad) minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
  int32_t row0 = 0, row1 = 0;
  if (!pixelSpan(minY, maxY, height(), row0, row1)) return;

  Point band[8], polygon[8];
  for (int32_t i = row0; i < row1; ++i) {
    const int nb = clipToRowEdge(quad, 4, float(i), true, band);
    const int np = nb >= 3 ? clipToRowEdge(band, nb, float(i + 1), false, polygon) : 0;
    if (np < 3) continue;
    float minX = polygon[0].x, maxX = polygon[0].x;
    for (int e = 1; e < np; ++e) minX = std::min(minX, polygon[e].x), maxX = std::max(maxX, polygon[e].x);
    int32_t col0 = 0, col1 = 0;
    if (!pixelSpan(minX, maxX, this->width(), col0, col1)) continue;
    // Coordinates relative to the row's top and the span's first column keep the float sums small.
    Point local[8];
    for (int e = 0; e < np; ++e) local[e] = {polygon[e].x - float(col0), polygon[e].y - float(i)};
    uint8_t* rowPixels = pixelAt(0, i);
    for (int32_t k = col0; k < col1; ++k) {
      const float left = float(k - col0), right = left + 1.0f;
      float sum = 0.0f;
      for (int e = 0; e < np; ++e) {
        const Point& a = local[e];
        const Point& b = local[(e + 1) % np];
        if (a.x == b.x) continue;  // a vertical edge spans no width
        const float xa = std::clamp(a.x, left, right), xb = std::clamp(b.x, left, right);
        if (xa == xb) continue;
        const float slope = (b.y - a.y) / (b.x - a.x);
        const float ya = a.y + (xa - a.x) * slope, yb = a.y + (xb - a.x) * slope;
        sum += (ya + yb) * (xb - xa);
      }
      const int32_t weight = weightOf(std::fabs(sum) * 0.5f, opacity);
      if (weight != 0) blendThick(rowPixels + 4 * k, weight, red, green, blue);
    }
  }
}

void CDIB::drawThickRectangle(float left, float right, float top, float bottom, int32_t red, int32_t green,
                              int32_t blue, float opacity) {
  int32_t row0 = 0, row1 = 0, col0 = 0, col1 = 0;
  if (!pixelSpan(top, bottom, height(), row0, row1) || !pixelSpan(left, right, width(), col0, col1)) return;
  // The coverage is separable: the first and last columns are partial, the ones between are whole.
  const float firstColumn = overlap(left, right, col0);
  const float lastColumn = overlap(left, right, col1 - 1);
  const float innerColumn = col1 - col0 > 2 ? overlap(left, right, col0 + 1) : 0.0f;
  for (int32_t i = row0; i < row1; ++i) {
    const float rowCover = overlap(top, bottom, i);
    if (rowCover == 0.0f) continue;
    uint8_t* p = pixelAt(col0, i);
    for (int32_t k = col0; k < col1; ++k, p += 4) {
      const float columnCover = k == col0 ? firstColumn : k == col1 - 1 ? lastColumn : innerColumn;
      const int32_t weight = weightOf(rowCover * columnCover, opacity);
      if (weight != 0) blendThick(p, weight, red, green, blue);
    }
  }
}

void CDIB::drawThickVerticalLine(float x, float y1, float y2, float width, int32_t red, int32_t green,
                                 int32_t blue, float opacity) {
  if (pixels_ == nullptr) return;
  if (!finite(x) || !finite(y1) || !finite(y2) || !finite(width) || !finite(opacity)) return;
  red = std::clamp(red, 0, 255), green = std::clamp(green, 0, 255), blue = std::clamp(blue, 0, 255);
  if (y1 > y2) std::swap(y1, y2);
  const float half = static_cast<float>(double(width) / 2.0);
  drawThickRectangle(x - half, x + half, y1, y2, red, green, blue, opacity);
}

namespace {

// The row fills blend a pixel towards its column's colour by a 16.16 weight w (0 .. 65536) exactly as
// blendThick does, d + (((c - d) w) >> 16), but in 16-bit lanes: with x = c - d and w's low 16 bits read
// as a signed word, (x w) >> 16 is the high word of x times that word, plus x when w >= 32768 (the word
// then stands for w - 65536; w = 65536 is the word 0 plus x). A weight is kept as the two 16-bit lanes
// of each channel (blue, green, red, then alpha with the weight 0, so alpha stays).
struct ChannelWeights {
  uint64_t low = 0, high = 0;
};

ChannelWeights channelWeights(int32_t weight) {
  const uint64_t low = uint16_t(weight), high = weight >= 32768 ? 0xFFFF : 0;
  return {low | low << 16 | low << 32, high | high << 16 | high << 32};
}

inline uint8_t blendChannel(int32_t d, int32_t colour, uint64_t low, uint64_t high, int channel) {
  const int32_t x = colour - d;
  const int32_t w = int16_t(uint16_t(low >> (16 * channel)));
  const int32_t plus = int16_t(uint16_t(high >> (16 * channel)));
  return static_cast<uint8_t>(d + ((x * w) >> 16) + (x & plus));
}

// Blends pixels 0 .. count - 1 of a row towards colours[j] (0x00BBGGRR) by the weight lanes of each
// column, or by low[0] and high[0] for every column when kOneWeight.
template <bool kOneWeight>
void blendRow(uint8_t* row, const int32_t* colours, const uint64_t* low, const uint64_t* high,
              int32_t count) {
  int32_t j = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i oneLow = _mm_set1_epi64x(int64_t(low[0])), oneHigh = _mm_set1_epi64x(int64_t(high[0]));
  for (; j + 4 <= count; j += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * j));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + j));
    // Colour words red, green, blue, 0 into the pixel's order blue, green, red, alpha.
    const auto swapRedBlue = [](__m128i v) {
      return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    };
    const __m128i d0 = _mm_unpacklo_epi8(d, zero), d1 = _mm_unpackhi_epi8(d, zero);
    const __m128i x0 = _mm_sub_epi16(swapRedBlue(_mm_unpacklo_epi8(c, zero)), d0);
    const __m128i x1 = _mm_sub_epi16(swapRedBlue(_mm_unpackhi_epi8(c, zero)), d1);
    __m128i w0 = oneLow, w1 = oneLow, p0 = oneHigh, p1 = oneHigh;
    if constexpr (!kOneWeight) {
      w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + j));
      w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + j + 2));
      p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + j));
      p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + j + 2));
    }
    const __m128i r0 = _mm_add_epi16(d0, _mm_add_epi16(_mm_mulhi_epi16(x0, w0), _mm_and_si128(x0, p0)));
    const __m128i r1 = _mm_add_epi16(d1, _mm_add_epi16(_mm_mulhi_epi16(x1, w1), _mm_and_si128(x1, p1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * j), _mm_packus_epi16(r0, r1));
  }
#endif
  for (; j < count; ++j) {
    const uint64_t l = low[kOneWeight ? 0 : j], hi = high[kOneWeight ? 0 : j];
    const int32_t c = colours[j];
    uint8_t* p = row + 4 * j;
    p[0] = blendChannel(p[0], (c >> 16) & 255, l, hi, 0);
    p[1] = blendChannel(p[1], (c >> 8) & 255, l, hi, 1);
    p[2] = blendChannel(p[2], c & 255, l, hi, 2);
  }
}

// The weight of a width-1 line from top to bottom (top <= bottom) in pixel row i: the line's one column is
// whole, so it is the row's cover alone, `whole` where the line covers the row.
inline int32_t rowWeight(float top, float bottom, int32_t i, int32_t whole, float opacity) {
  return top <= float(i) && bottom >= float(i + 1) ? whole
                                                   : weightOf(overlap(top, bottom, i) * 1.0f, opacity);
}

}  // namespace

void CDIB::fillColumnSpans(const float* tops, const float* bottoms, const int32_t* colours, int32_t count,
                           float opacity) {
  if (pixels_ == nullptr || tops == nullptr || bottoms == nullptr || colours == nullptr || !finite(opacity))
    return;
  const int32_t columns = std::min(count, width());
  if (columns <= 0) return;
  const int32_t rows = height();
  // A line's weight is the same in every row it covers whole; only its first and last rows are partial.
  // So each column's weight changes at no more than four rows: the changes are sorted by row, and the
  // rows are blended top to bottom with every column's weight in force. A column that is not finite
  // draws nothing, as its line would not.
  const auto span = [&](int32_t j, float& top, float& bottom, int32_t& first, int32_t& last) {
    top = tops[j], bottom = bottoms[j];
    if (!finite(top) || !finite(bottom)) return false;
    if (top > bottom) std::swap(top, bottom);
    return pixelSpan(top, bottom, rows, first, last);
  };
  spanRowStarts_.assign(std::size_t(rows) + 2, 0);
  int32_t* starts = spanRowStarts_.data();
  int32_t row0 = rows, row1 = 0, changes = 0;
  for (int32_t j = 0; j < columns; ++j) {
    float top = 0, bottom = 0;
    int32_t first = 0, last = 0;
    if (!span(j, top, bottom, first, last)) continue;
    row0 = std::min(row0, first);
    row1 = std::max(row1, last);
    const int32_t lines = last - first;
    ++starts[first + 1];
    if (lines >= 3) ++starts[first + 2];
    if (lines >= 2) ++starts[last];
    ++starts[last + 1];
    changes += 2 + (lines >= 3) + (lines >= 2);
  }
  if (row0 >= row1) return;
  for (int32_t i = 0; i <= rows; ++i) starts[i + 1] += starts[i];
  spanChanges_.resize(std::size_t(changes));
  SpanChange* sorted = spanChanges_.data();
  const int32_t whole = weightOf(1.0f, opacity);
  for (int32_t j = 0; j < columns; ++j) {
    float top = 0, bottom = 0;
    int32_t first = 0, last = 0;
    if (!span(j, top, bottom, first, last)) continue;
    const int32_t lines = last - first;
    sorted[starts[first]++] = {j, rowWeight(top, bottom, first, whole, opacity)};
    if (lines >= 3) sorted[starts[first + 1]++] = {j, whole};
    if (lines >= 2) sorted[starts[last - 1]++] = {j, rowWeight(top, bottom, last - 1, whole, opacity)};
    sorted[starts[last]++] = {j, 0};
  }
  // Each start has moved on to the next row's: row i's changes now run from starts[i - 1] to starts[i].
  spanWeights_.assign(std::size_t(columns), 0);
  spanWeightLow_.assign(std::size_t(columns), 0);
  spanWeightHigh_.assign(std::size_t(columns), 0);
  int32_t* weights = spanWeights_.data();
  uint64_t* low = spanWeightLow_.data();
  uint64_t* high = spanWeightHigh_.data();
  for (int32_t i = row0; i < row1; ++i) {
    for (int32_t e = i > 0 ? starts[i - 1] : 0; e < starts[i]; ++e) {
      const ChannelWeights w = channelWeights(sorted[e].weight);
      weights[sorted[e].column] = sorted[e].weight;
      low[sorted[e].column] = w.low;
      high[sorted[e].column] = w.high;
    }
    if (blendRecord_ != nullptr)
      recordedRowBlend(i, colours, weights, 1, columns);
    else
      blendRow<false>(pixelAt(0, i), colours, low, high, columns);
  }
}

void CDIB::recordedRowBlend(int32_t row, const int32_t* colours, const int32_t* weights, int32_t weightStep,
                            int32_t count) {
  uint8_t* p = pixelAt(0, row);
  for (int32_t j = 0; j < count; ++j, p += 4) {
    const int32_t weight = weights[j * weightStep];
    if (weight != 0)
      blendThick(p, weight, colours[j] & 255, (colours[j] >> 8) & 255, (colours[j] >> 16) & 255);
  }
}

void CDIB::fillColumnBand(float top, float bottom, const int32_t* colours, int32_t count, float opacity) {
  if (pixels_ == nullptr || colours == nullptr || !finite(top) || !finite(bottom) || !finite(opacity)) return;
  const int32_t columns = std::min(count, width());
  if (columns <= 0) return;
  if (top > bottom) std::swap(top, bottom);
  int32_t row0 = 0, row1 = 0;
  if (!pixelSpan(top, bottom, height(), row0, row1)) return;
  const int32_t whole = weightOf(1.0f, opacity);
  for (int32_t i = row0; i < row1; ++i) {
    const int32_t weight = rowWeight(top, bottom, i, whole, opacity);
    if (weight == 0) continue;
    const ChannelWeights w = channelWeights(weight);
    if (blendRecord_ != nullptr)
      recordedRowBlend(i, colours, &weight, 0, columns);
    else
      blendRow<true>(pixelAt(0, i), colours, &w.low, &w.high, columns);
  }
}

void CDIB::drawThickHorizontalLine(float x1, float x2, float y, float width, int32_t red, int32_t green,
                                   int32_t blue, float opacity) {
  if (pixels_ == nullptr) return;
  if (!finite(x1) || !finite(x2) || !finite(y) || !finite(width) || !finite(opacity)) return;
  red = std::clamp(red, 0, 255), green = std::clamp(green, 0, 255), blue = std::clamp(blue, 0, 255);
  if (x1 > x2) std::swap(x1, x2);
  const float half = static_cast<float>(double(width) / 2.0);
  drawThickRectangle(x1, x2, y - half, y + half, red, green, blue, opacity);
}

namespace {

bool acceptsBackground(const CDIB* background, int32_t kind) {
  if (background == nullptr) return false;
  if (kind == kDibSectionBackground) return background->ownsDibSection();
  if (kind == kResourceBackground) return !background->ownsDibSection();
  return true;
}

}  // namespace

CDIB* copyFromAncestorBackground(CView* view, CDIB* destination, int32_t kind) {
  if (view == nullptr) return nullptr;
  const CRect rect = view->getViewSize();
  int64_t ox = rect.left, oy = rect.top;
  CDIB* found = nullptr;
  for (CView* ancestor = view->getParentView(); ancestor != nullptr; ancestor = ancestor->getParentView()) {
    auto* background = dynamic_cast<CDIB*>(ancestor->getBackground());
    if (acceptsBackground(background, kind)) {
      found = background;
      break;
    }
    ox += ancestor->getViewSize().left;
    oy += ancestor->getViewSize().top;
  }
  if (found == nullptr) return nullptr;
  if (destination == nullptr || destination->pixels() == nullptr || found->pixels() == nullptr) return found;

  // Only the pixels that exist in both bitmaps are copied; the rest of the destination keeps its bytes.
  int64_t columns = std::min<int64_t>(rect.width(), destination->width());
  int64_t rows = std::min<int64_t>(rect.height(), destination->height());
  int64_t dx = 0, dy = 0;
  if (ox < 0) dx = -ox, ox = 0;
  if (oy < 0) dy = -oy, oy = 0;
  columns = std::min(columns - dx, found->width() - ox);
  rows = std::min(rows - dy, found->height() - oy);
  for (int64_t r = 0; r < rows; ++r) {
    if (columns <= 0) break;
    std::memcpy(destination->pixelAt(int32_t(dx), int32_t(dy + r)),
                found->pixelAt(int32_t(ox), int32_t(oy + r)), std::size_t(columns) * 4);
  }
  return found;
}
