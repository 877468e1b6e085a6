// The response graph's curves and handles: each shown band's analog prototype evaluated at every column,
// the group totals (serial bands multiply, parallel bands add H − 1), the fills, outlines and total lines,
// and the handles with their numbers over them.
//
// The pixels are those of drawing each band's fill and outline in turn with the primitives, column after
// column; the pass gets them faster by walking each column once: every band's fill and the part of its
// outline that falls in the column are gathered as weights, then each row takes them in band order, and
// rows that only whole fills cover repeat the result of the row above when their pixel is the same.
//
// What a band hands the walk (its responses, its fill rows and weights, its outline weights) is kept across
// frames in the graph's curve cache while the band's prototype, colour and fill opacity and the view's size,
// range and zoom are the same, compared exactly; a frame that draws some bands afresh (a drag) walks with
// the others' records.
//
// A pass also records every blend it makes, in order (the walk's rows as runs under one set of whole fills
// and single rows with their blends, the outline parts left of the column, the total lines), with the
// totals it found. A frame over kept bands with the same lists, groups and modes replays that record: only
// the blends themselves, over whatever the pixels under the curves now are (the analyser's). Each handle
// keeps its line and disc the same way. The pixels are the same bytes in every case.
// User-interface thread (the graph's draw); the walk's scratch is the graph's.
#include "ui/views/EQGraphCurves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Parameters.h"
#include "core/Plug.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/views/EQGraph.h"

namespace {

using Complex = std::complex<double>;

// Band Type values (the band parameter's numbering).
constexpr int32_t kTypeHighPass = 2;
constexpr int32_t kTypeLowShelf = 3;
constexpr int32_t kTypeHighShelf = 4;
constexpr int32_t kTypeLowPass = 5;

// Display word: "Hides EQ", "Display" (All, Total, Bands, Off), "Filled Bands" (Filled, Outline),
// "Handles" Hide, "Band Numbers" Show. Edit word: "Handles" Larger, "Band Opacity".
constexpr uint32_t kHidesEq = 1u << 0;
constexpr int32_t kDisplayShift = 1;
constexpr int32_t kDisplayTotal = 1;
constexpr int32_t kDisplayBands = 2;
constexpr int32_t kDisplayOff = 3;
constexpr uint32_t kOutlineBands = 1u << 3;
constexpr uint32_t kHideHandles = 1u << 4;
constexpr uint32_t kBandNumbers = 1u << 30;
constexpr uint32_t kLargerHandles = 1u << 11;
constexpr int32_t kBandOpacityShift = 17;
constexpr float kBandOpacities[4] = {0.25f, 0.37f, 0.50f, 0.75f};

// Complex products written out: the operator's NaN recovery only slows a pass that floors NaN anyway.
inline Complex times(const Complex& a, const Complex& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// A parameter value as a whole number; NaN is 0 and the rest is held to the int32 range.
int32_t wholeValue(float v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(double(v), -2147483648.0, 2147483647.0));
}

bool inGroup(int32_t groups, int32_t group) {
  return group >= 0 && group <= 7 && (groups & (1 << (7 - group))) != 0;
}

}  // namespace

Complex curveResponse(const AnalogPrototype& prototype, double hz) {
  const AnalogProducts p = analogProducts(prototype, hz);
  const double d2 = std::norm(p.denominator);
  if (d2 == 0.0) return std::norm(p.numerator) == 0.0 ? Complex(1.0, 0.0) : Complex(0.0, 0.0);
  // n · conj(d) / |d|²
  const Complex n = times(p.numerator, std::conj(p.denominator));
  return {n.real() / d2, n.imag() / d2};
}

double curveLevel(double power) {
  if (!(power > 0.0)) return kCurveFloorDb;
  return std::clamp(10.0 * std::log10(power), kCurveFloorDb, kCurveCeilingDb);
}

double curveRow(double fraction, int32_t height) {
  const double y = (0.5 - fraction) * height;
  if (!(y == y)) return height;
  return std::clamp(y, 0.0, double(height));
}

double fillEndRow(double fraction, int32_t height) {
  if (!(fraction == fraction)) fraction = -0.5;
  const double r = std::clamp(fraction, -0.5, 0.5);
  const double e = std::fabs(r) < 0.5 ? 0.0 : (r > 0.0 ? -0.5 : 0.5);
  return (0.5 - r) * height - e;
}

HandlePoint handlePositionOf(const HandleInput& in, const ZoomRange& zoom, double range, int32_t width,
                             int32_t height) {
  HandlePoint p{};
  double x = columnOfFrequency(in.frequency, zoom, width);
  if (!(x >= 0.0)) x = 0.0;  // NaN too
  if (x >= width) x = width - 1;
  const double magnitude = in.magnitude == in.magnitude ? std::max(in.magnitude, 1e-6) : 1e-6;
  p.curveX = x;
  p.curveY = curveRow(20.0 * std::log10(magnitude) / (2.0 * range), height);
  p.x = x;
  p.y = p.curveY;
  if (in.type == kTypeLowShelf || in.type == kTypeHighShelf)
    p.y = curveRow(in.gain * in.scale / (2.0 * range), height);
  else if (in.type == kTypeHighPass || in.type == kTypeLowPass)
    p.y = height / 2;
  return p;
}

namespace {

// ---- Coverage, as the primitives weigh it, handed to a sink(column, row, weight) for each pixel with a
// weight; the pass blends most of it at once and keeps one column's share for its walk down that column.

// The primitives' 16.16 weight of a coverage at an opacity.
inline int32_t weightOf(float coverage, float opacity) {
  const float k = coverage * opacity * 65536.0f;
  if (!(k > 0.0f)) return 0;
  return k >= 65536.0f ? 65536 : int32_t(k);
}

// The primitives' blend of one channel toward a value; stays inside 0..255.
inline int32_t blendChannel(int32_t pixel, int32_t value, int32_t weight) {
  return pixel + (((value - pixel) * weight) >> 16);
}

inline void blendPixel(uint8_t* pixel, int32_t red, int32_t green, int32_t blue, int32_t weight) {
  pixel[0] = uint8_t(blendChannel(pixel[0], blue, weight));
  pixel[1] = uint8_t(blendChannel(pixel[1], green, weight));
  pixel[2] = uint8_t(blendChannel(pixel[2], red, weight));
}

// The whole pixels [first, last) that [low, high] touches inside 0..limit; false when none.
inline bool pixelSpan(float low, float high, int32_t limit, int32_t& first, int32_t& last) {
  const float f = std::max(0.0f, std::floor(low));
  const float l = std::min(float(limit), std::ceil(high));
  if (!(f < l)) return false;
  first = int32_t(f);
  last = int32_t(l);
  return true;
}

// Length of [low, high] inside the unit interval of pixel k.
inline float overlap(float low, float high, int32_t k) {
  const float a = std::max(low, float(k)), b = std::min(high, float(k + 1));
  return b > a ? b - a : 0.0f;
}

// CDIB::drawThickLine's weights for a horizontal segment from x1 to x2 at y (its rectangle of the width
// around the segment, the coverage separable in rows and columns).
template <class Sink>
void horizontalCoverage(int32_t rows, int32_t columns, float x1, float x2, float y, float width,
                        float opacity, Sink&& sink) {
  if (x1 > x2) std::swap(x1, x2);
  const float half = static_cast<float>(double(width) / 2.0);
  const float left = x1, right = x2, top = y - half, bottom = y + half;
  int32_t row0 = 0, row1 = 0, col0 = 0, col1 = 0;
  if (!pixelSpan(top, bottom, rows, row0, row1) || !pixelSpan(left, right, columns, col0, col1)) return;
  const float firstColumn = overlap(left, right, col0);
  const float lastColumn = overlap(left, right, col1 - 1);
  const float innerColumn = col1 - col0 > 2 ? overlap(left, right, col0 + 1) : 0.0f;
  for (int32_t i = row0; i < row1; ++i) {
    const float rowCover = overlap(top, bottom, i);
    if (rowCover == 0.0f) continue;
    for (int32_t k = col0; k < col1; ++k) {
      const float columnCover = k == col0 ? firstColumn : k == col1 - 1 ? lastColumn : innerColumn;
      const int32_t weight = weightOf(rowCover * columnCover, opacity);
      if (weight != 0) sink(k, i, weight);
    }
  }
}

// ∫ max(g(x) − c, 0) dx over a piece of length `length` on which g runs linearly from ga to gb.
// All three forms are computed and one chosen, which spares the branches (the crossing form is only
// chosen where gb ≠ ga).
inline double areaAbove(double ga, double gb, double length, double c) {
  const double whole = length * ((ga + gb) * 0.5 - c);
  const double top = std::max(ga, gb) - c;
  const double crossing = length * top * top / (2.0 * std::fabs(gb - ga));
  const bool above = ga >= c && gb >= c, below = ga <= c && gb <= c;
  return above ? whole : below ? 0.0 : crossing;
}

// A polyline through three points with rising x: one boundary (upper or lower) of the rectangle.
struct Chain {
  double x0, y0, x1, y1, x2, y2;
  double at(double x) const {
    if (x <= x1) return x1 > x0 ? y0 + (x - x0) * (y1 - y0) / (x1 - x0) : y1;
    return x2 > x1 ? y1 + (x - x1) * (y2 - y1) / (x2 - x1) : y1;
  }
};

// drawColumnSegment's weights for a segment with 0 < |x2 − x1| ≤ 1 and y2 ≠ y1, coordinates finite and
// well inside ±1e7: the rectangle drawThickLine fills, its covered area integrated column by column
// over its lower and upper chains. Each column's rows come in rising order.
template <class Sink>
void columnSegmentCoverage(int32_t rows, int32_t columns, float x1, float y1, float x2, float y2, float width,
                           float opacity, Sink&& sink) {
  // The rectangle drawThickLine fills: the segment widened by half the width on each side.
  const float dxf = x2 - x1, dyf = y2 - y1;
  const double dx = dxf, dy = dyf;
  const double p = (1.0 / std::sqrt(dx * dx + dy * dy)) * (double(width) * 0.5);
  const double o = dy * p, t = dx * p;
  const double qx[4] = {x1 + o, x1 - o, x2 - o, x2 + o};
  const double qy[4] = {y1 - t, y1 + t, y2 + t, y2 - t};
  // Corners by x: the leftmost and rightmost join the lower chain (through the middle corner of smaller
  // y) and the upper chain (through the other). The usual segment (one column wide, its rectangle
  // narrower than a column) has its corners in the order its slope gives and one column edge between the
  // middle two, so its breaks are known; any other is sorted and searched.
  int order[4] = {1, 0, 2, 3};
  if (o < 0.0) order[0] = 0, order[1] = 1, order[2] = 3, order[3] = 2;
  const double edge = std::floor(qx[order[0]]) + 1.0;
  const bool usual = qx[order[0]] < qx[order[1]] && qx[order[1]] < edge && edge < qx[order[2]] &&
                     qx[order[2]] < qx[order[3]] && qx[order[3]] <= edge + 1.0;
  if (!usual) {
    for (int m = 0; m < 4; ++m) order[m] = m;
    std::sort(order, order + 4, [&](int a, int b) { return qx[a] < qx[b]; });
  }
  const int left = order[0], right = order[3];
  int lowMid = order[1], highMid = order[2];
  if (qy[lowMid] > qy[highMid]) std::swap(lowMid, highMid);
  const Chain lower{qx[left], qy[left], qx[lowMid], qy[lowMid], qx[right], qy[right]};
  const Chain upper{qx[left], qy[left], qx[highMid], qy[highMid], qx[right], qy[right]};
  const double minY = std::min({qy[0], qy[1], qy[2], qy[3]}), maxY = std::max({qy[0], qy[1], qy[2], qy[3]});
  const int32_t row0 = int32_t(std::max(0.0, std::floor(minY)));
  const int32_t row1 = int32_t(std::min(double(rows), std::ceil(maxY)));
  if (row0 >= row1) return;

  // The breaks: the corners' x and the column edges between them, in order, with both chains there.
  double breaks[8];
  int32_t nBreaks = 0;
  if (usual) {
    breaks[0] = qx[left], breaks[1] = qx[order[1]], breaks[2] = edge, breaks[3] = qx[order[2]];
    breaks[4] = qx[right];
    nBreaks = 5;
  } else {
    breaks[nBreaks++] = qx[left];
    for (int m = 1; m <= 3; ++m) {
      const double next = m < 3 ? qx[order[m]] : qx[right];
      for (double e = std::floor(breaks[nBreaks - 1]) + 1.0; e < next && nBreaks < 7; e += 1.0)
        breaks[nBreaks++] = e;
      if (nBreaks < 8) breaks[nBreaks++] = next;
    }
  }
  double lowAt[8], highAt[8];
  for (int32_t k = 0; k < nBreaks; ++k) lowAt[k] = lower.at(breaks[k]), highAt[k] = upper.at(breaks[k]);
  struct Piece {
    double length, loA, loB, hiA, hiB;
  };
  int32_t b = 0;
  while (b + 1 < nBreaks) {
    // The pieces of one column, each with its lower and upper edge linear on it.
    const int32_t column = int32_t(std::floor(0.5 * (breaks[b] + breaks[b + 1])));
    Piece pieces[8];
    int32_t count = 0;
    double top = maxY, bottom = minY;
    for (; b + 1 < nBreaks && std::floor(0.5 * (breaks[b] + breaks[b + 1])) == column; ++b) {
      const double xa = breaks[b], xb = breaks[b + 1];
      if (!(xb > xa)) continue;
      const Piece q{xb - xa, lowAt[b], lowAt[b + 1], highAt[b], highAt[b + 1]};
      top = std::min({top, q.loA, q.loB});
      bottom = std::max({bottom, q.hiA, q.hiB});
      pieces[count++] = q;
    }
    if (count == 0 || column < 0 || column >= columns) continue;
    const int32_t first = std::max(row0, int32_t(std::floor(top)));
    const int32_t last = std::min(row1, int32_t(std::ceil(bottom)));
    // Each row's area takes the areas above its top edge from the row before.
    double highAbove[8], lowAbove[8];
    for (int32_t n = 0; n < count; ++n) {
      const Piece& q = pieces[n];
      highAbove[n] = areaAbove(q.hiA, q.hiB, q.length, first);
      lowAbove[n] = areaAbove(q.loA, q.loB, q.length, first);
    }
    for (int32_t i = first; i < last; ++i) {
      double area = 0.0;
      for (int32_t n = 0; n < count; ++n) {
        const Piece& q = pieces[n];
        const double highBelow = areaAbove(q.hiA, q.hiB, q.length, i + 1);
        const double lowBelow = areaAbove(q.loA, q.loB, q.length, i + 1);
        area += highAbove[n] - highBelow - lowAbove[n] + lowBelow;
        highAbove[n] = highBelow;
        lowAbove[n] = lowBelow;
      }
      const int32_t weight = weightOf(float(area), opacity);
      if (weight != 0) sink(column, i, weight);
    }
  }
}

// Whether a segment's coordinates are well inside ±1e7, where the coverage arithmetic holds.
inline bool isNear(float x1, float y1, float x2, float y2, float width) {
  constexpr float kFar = 1e7f;
  return std::fabs(x1) <= kFar && std::fabs(y1) <= kFar && std::fabs(x2) <= kFar && std::fabs(y2) <= kFar &&
         std::fabs(width) <= kFar;
}

// Whether a segment takes drawThickLine's general path rather than the column integration.
inline bool segmentNeedsGeneralPath(float x1, float y1, float x2, float y2, float width) {
  const float dxf = x2 - x1, dyf = y2 - y1;
  return !isNear(x1, y1, x2, y2, width) || dxf == 0.0f || dyf == 0.0f || std::fabs(dxf) > 1.0f;
}

}  // namespace

void drawColumnSegment(CDIB& layer, float x1, float y1, float x2, float y2, float width, int32_t red,
                       int32_t green, int32_t blue, float opacity) {
  if (layer.pixels() == nullptr) return;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
      !std::isfinite(width) || !std::isfinite(opacity))
    return;
  red = std::clamp(red, 0, 255), green = std::clamp(green, 0, 255), blue = std::clamp(blue, 0, 255);
  const auto sink = [&](int32_t column, int32_t row, int32_t weight) {
    blendPixel(layer.pixelAt(column, row), red, green, blue, weight);
  };
  if (!segmentNeedsGeneralPath(x1, y1, x2, y2, width)) {
    columnSegmentCoverage(layer.height(), layer.width(), x1, y1, x2, y2, width, opacity, sink);
  } else if (y1 == y2 && std::fabs(x2 - x1) == 1.0f && width > 0.0f && isNear(x1, y1, x2, y2, width)) {
    // A flat segment one column long: drawThickLine's rectangle, weighed as it weighs it.
    horizontalCoverage(layer.height(), layer.width(), x1, x2, y1, width, opacity, sink);
  } else {
    // Coordinates far outside any layer take the general path, which clips before it converts.
    layer.drawThickLine(x1, y1, x2, y2, width, red, green, blue, opacity);
  }
}

void fillColumnSpan(CDIB& layer, int32_t column, float y1, float y2, int32_t red, int32_t green, int32_t blue,
                    float opacity) {
  if (layer.pixels() == nullptr || column < 0 || column >= layer.width()) return;
  if (!std::isfinite(y1) || !std::isfinite(y2) || !std::isfinite(opacity)) return;
  red = std::clamp(red, 0, 255), green = std::clamp(green, 0, 255), blue = std::clamp(blue, 0, 255);
  if (y1 > y2) std::swap(y1, y2);
  const float first = std::max(0.0f, std::floor(y1));
  const float last = std::min(float(layer.height()), std::ceil(y2));
  if (!(first < last)) return;
  const auto partial = [y1, y2](int32_t i) {
    const float a = std::max(y1, float(i)), b = std::min(y2, float(i + 1));
    return b > a ? b - a : 0.0f;
  };
  const int32_t stride = layer.stride();
  const int32_t top = int32_t(first), bottom = int32_t(last);
  // The end rows may be partly covered; every row between them is whole, at one weight.
  uint8_t* pixel = layer.pixelAt(column, top);
  if (const int32_t w = weightOf(partial(top), opacity); w != 0) blendPixel(pixel, red, green, blue, w);
  if (bottom - top == 1) return;
  const int32_t whole = weightOf(1.0f, opacity);
  pixel += stride;
  for (int32_t i = top + 1; i < bottom - 1; ++i, pixel += stride) blendPixel(pixel, red, green, blue, whole);
  if (const int32_t w = weightOf(partial(bottom - 1), opacity); w != 0)
    blendPixel(pixel, red, green, blue, w);
}

void EQGraph::getHandlePosition(int32_t band, double& x, double& y, double* curveX, double* curveY) {
  Plug::BandShape shape;
  if (effect != nullptr) effect->getBandShape(band, true, shape);
  const HandleInput in{wholeValue(bandValue(band, kBandType)), bandValue(band, kBandGain),
                       effect != nullptr ? effect->getParameterValue(kScale) : 0.0, shape.frequency,
                       analogMagnitude(shape.prototype.sections, shape.prototype.count, shape.frequency)};
  HandlePoint p = handlePositionOf(in, {zoomLow, zoomHigh}, range, plotWidth, plotHeight);
  if (effect != nullptr && effect->isAutoListenActive()) p.curveX = p.x, p.curveY = p.y;
  x = p.x;
  y = p.y;
  if (curveX != nullptr) *curveX = p.curveX;
  if (curveY != nullptr) *curveY = p.curveY;
}

namespace {

// ---- The pass's arithmetic and its walk down a column

// How each section of a prototype is evaluated (evaluateSection's three forms), chosen once per band.
struct SectionForms {
  int32_t count;
  uint8_t form[kMaxAnalogSections];
};

SectionForms sectionFormsOf(const AnalogPrototype& prototype) {
  SectionForms forms{std::clamp(prototype.count, 0, kMaxAnalogSections), {}};
  for (int32_t i = 0; i < forms.count; ++i) {
    const AnalogSection& s = prototype.sections[i];
    forms.form[i] = s.b0 != 0.0 || s.a0 != 0.0 ? 0 : s.b1 != 0.0 || s.a1 != 0.0 ? 1 : 2;
  }
  return forms;
}

// curveResponse at hz with the forms chosen and the products written out, the same operations in the
// same order. A product that is not finite is left to curveResponse (the complex type recovers
// infinities there): false.
inline bool quickResponse(const AnalogPrototype& prototype, const SectionForms& forms, double hz,
                          Complex& response) {
  double nr = 1.0, ni = 0.0, dr = 1.0, di = 0.0;
  for (int32_t i = 0; i < forms.count; ++i) {
    const AnalogSection& s = prototype.sections[i];
    double vnr, vni, vdr, vdi;
    if (forms.form[i] == 0)
      vnr = s.b0 - s.b2 * hz * hz, vni = s.b1 * hz, vdr = s.a0 - s.a2 * hz * hz, vdi = s.a1 * hz;
    else if (forms.form[i] == 1)
      vnr = s.b1, vni = s.b2 * hz, vdr = s.a1, vdi = s.a2 * hz;
    else
      vnr = s.b2, vni = 0.0, vdr = s.a2, vdi = 0.0;
    const double pnr = nr * vnr - ni * vni, pni = nr * vni + ni * vnr;
    const double pdr = dr * vdr - di * vdi, pdi = dr * vdi + di * vdr;
    nr = pnr, ni = pni, dr = pdr, di = pdi;
  }
  if (!std::isfinite(nr) || !std::isfinite(ni) || !std::isfinite(dr) || !std::isfinite(di)) return false;
  const double d2 = dr * dr + di * di;
  if (d2 == 0.0) {
    response = nr * nr + ni * ni == 0.0 ? Complex(1.0, 0.0) : Complex(0.0, 0.0);
    return true;
  }
  // n · conj(d) / |d|²
  const double re = nr * dr - ni * -di, im = nr * -di + ni * dr;
  response = Complex(re / d2, im / d2);
  return true;
}

// ---- A pass's record: one stream of 32-bit words per column, a tag in the low three bits.
//   Skip n         rows the walk passes over untouched
//   Run n, mask    n rows only the whole fills of the bands (slots) in the mask cover
//   Special n      one row, then n blends in the order they were made (specialBlendWord)
//   Left slot row  an outline weight (the next word) of a slot's segment in the column before
//   Total back colour row   a total line's weight (the next word) in column j − back: white or blue
enum ProgramTag : uint32_t { kSkip = 0, kRun = 1, kSpecial = 2, kLeft = 3, kTotal = 4 };
constexpr uint32_t kTagBits = 3, kTagMask = 7;
constexpr int32_t kProgramMaxRow = (1 << 24) - 1;

// A single row's blend: the slot, the weight's low 16 bits and whether it is 32768 or more (16-bit
// arithmetic takes the product with the weight as d·w = d·(w − 65536) + 65536·d from there on).
inline uint32_t specialBlendWord(int32_t slot, int32_t weight) {
  return uint32_t(slot) | (uint32_t(weight) & 0xFFFFu) << 5 | uint32_t(weight >= 32768) << 21;
}
inline int32_t specialBlendWeight(uint32_t word) {
  const int32_t low = int32_t((word >> 5) & 0xFFFFu);
  return (word >> 21) != 0 && low == 0 ? 65536 : low;
}

// One drawn band's share of the column being walked.
struct WalkBand {
  int32_t red = 0, green = 0, blue = 0;
  int32_t whole = 0;                   // the fill's weight on a whole row
  int32_t topRow = -1, topWeight = 0;  // a partly covered fill row at either end (-1: none)
  int32_t bottomRow = -1, bottomWeight = 0;
  int32_t outlineFirst = 0, outlineEnd = 0;  // the rows of this column the outline weighs
  int32_t* outline = nullptr;                // their weights, from outlineFirst
};

// The walk down one column of the layer. Each drawn band adds its fill (rows at one whole weight
// between at most two partial ones) and the outline weights that fall in this column; the walk then
// visits every row once, applying each band's fill and then its outline in band order, as drawing
// them band after band does. Between the rows where the set of bands changes only whole fill rows are
// blended, so a row over the same pixel as the one before it takes that row's result.
class ColumnWalk {
 public:
  ColumnWalk(CDIB& layer, uint32_t* enter, uint32_t* leave, uint32_t* special, uint64_t* events,
             WalkBand* bands, std::vector<uint32_t>* record)
      : record_(record),
        pixels_(layer.pixels()),
        stride_(layer.stride()),
        rows_(layer.height()),
        enter_(enter),
        leave_(leave),
        special_(special),
        events_(events),
        bands_(bands) {}

  // Fill rows y1..y2 of a layer of `rows` rows, as fillColumnSpan weighs them.
  static CurveFill fillOf(int32_t rows, float y1, float y2, float opacity) {
    CurveFill fill;
    if (y1 > y2) std::swap(y1, y2);
    const float first = std::max(0.0f, std::floor(y1));
    const float last = std::min(float(rows), std::ceil(y2));
    if (!(first < last)) return fill;
    const auto partial = [y1, y2](int32_t i) {
      const float a = std::max(y1, float(i)), b = std::min(y2, float(i + 1));
      return b > a ? b - a : 0.0f;
    };
    const int32_t top = int32_t(first), bottom = int32_t(last);
    const int32_t topWeight = weightOf(partial(top), opacity);
    fill.whole = weightOf(1.0f, opacity);
    int32_t start = top + 1, end = bottom - 1;  // the whole rows
    if (topWeight == fill.whole)
      start = top;
    else if (topWeight != 0)
      fill.topRow = top, fill.topWeight = topWeight;
    if (bottom - top == 1) {
      end = start;
    } else {
      const int32_t bottomWeight = weightOf(partial(bottom - 1), opacity);
      if (bottomWeight == fill.whole)
        end = bottom;
      else if (bottomWeight != 0)
        fill.bottomRow = bottom - 1, fill.bottomWeight = bottomWeight;
    }
    fill.start = start, fill.end = end;
    return fill;
  }

  // Band `s`'s fill in this column.
  void addFill(int32_t s, const CurveFill& fill) {
    WalkBand& band = bands_[s];
    band.whole = fill.whole;
    if (fill.topRow >= 0) markSpecial(s, band.topRow = fill.topRow), band.topWeight = fill.topWeight;
    if (fill.bottomRow >= 0)
      markSpecial(s, band.bottomRow = fill.bottomRow), band.bottomWeight = fill.bottomWeight;
    if (fill.start < fill.end && fill.whole != 0) {
      enter_[fill.start] |= 1u << s, leave_[fill.end] |= 1u << s;
      mark(fill.start), mark(fill.end);
    }
  }

  // An outline weight of band `s` on a row of this column; rows come in rising order.
  void addOutline(int32_t s, int32_t row, int32_t weight) {
    WalkBand& band = bands_[s];
    if (band.outlineEnd == band.outlineFirst) band.outlineFirst = band.outlineEnd = row;
    while (band.outlineEnd < row) band.outline[band.outlineEnd++ - band.outlineFirst] = 0;
    band.outline[row - band.outlineFirst] = weight;
    band.outlineEnd = row + 1;
    markSpecial(s, row);
  }

  // Blends the column and leaves the row masks and events empty again; records what it blended when the
  // pass records.
  void run(int32_t column) {
    uint8_t* const top = pixels_ + 4 * std::ptrdiff_t(column);
    Memo memo;
    uint32_t mask = 0;
    int32_t row = 0;
    for (;;) {
      const int32_t event = nextEvent(row);
      if (record_ != nullptr) recordRows(std::min(event, rows_) - row, mask);
      if (mask != 0)
        for (uint8_t* pixel = top + std::ptrdiff_t(row) * stride_; row < event; ++row, pixel += stride_)
          wholeRows(pixel, mask, memo);
      if (event > rows_) break;
      events_[event >> 6] &= ~(uint64_t(1) << (event & 63));
      mask = (mask | enter_[event]) & ~leave_[event];
      const uint32_t special = special_[event];
      enter_[event] = leave_[event] = special_[event] = 0;
      if (event < rows_) {
        uint8_t* pixel = top + std::ptrdiff_t(event) * stride_;
        if (special != 0) {
          specialRow(pixel, event, mask, special);
        } else {
          if (record_ != nullptr) recordRows(1, mask);
          if (mask != 0) wholeRows(pixel, mask, memo);
        }
      }
      row = event + 1;
    }
    runOpen_ = false;
  }

 private:
  // n rows under one mask: a longer run or skip when the last word recorded was one under the same.
  void recordRows(int32_t n, uint32_t mask) {
    if (n <= 0) return;
    std::vector<uint32_t>& ops = *record_;
    const uint32_t tag = mask != 0 ? kRun : kSkip;
    if (runOpen_ && runMask_ == mask) {
      ops[runAt_] += uint32_t(n) << kTagBits;
      return;
    }
    runOpen_ = true, runMask_ = mask, runAt_ = ops.size();
    ops.push_back(tag | uint32_t(n) << kTagBits);
    if (mask != 0) ops.push_back(mask);
  }
  void mark(int32_t row) { events_[row >> 6] |= uint64_t(1) << (row & 63); }
  void markSpecial(int32_t s, int32_t row) {
    special_[row] |= 1u << s;
    mark(row);
  }
  // The first event row from `row` on; rows + 1 when there is none.
  int32_t nextEvent(int32_t row) const {
    if (row > rows_) return rows_ + 1;
    int32_t word = row >> 6;
    uint64_t bits = events_[word] & (~uint64_t(0) << (row & 63));
    while (bits == 0) {
      if (++word > (rows_ >> 6)) return rows_ + 1;
      bits = events_[word];
    }
    return word * 64 + std::countr_zero(bits);
  }
  // A row only whole fills cover; the same pixel as the row's before gives the same result.
  // The last whole-rows result: the mask and pixel it came from (a local of the walk, so the pixel
  // writes leave it in registers).
  struct Memo {
    uint32_t mask = 0, in = 0, out = 0;
  };
  void wholeRows(uint8_t* pixel, uint32_t mask, Memo& memo) {
    uint32_t in;
    std::memcpy(&in, pixel, 4);
    if (mask == memo.mask && in == memo.in) {
      std::memcpy(pixel, &memo.out, 4);
      return;
    }
    int32_t blue = pixel[0], green = pixel[1], red = pixel[2];
    for (uint32_t m = mask; m != 0; m &= m - 1) {
      const WalkBand& band = bands_[std::countr_zero(m)];
      blue = blendChannel(blue, band.blue, band.whole);
      green = blendChannel(green, band.green, band.whole);
      red = blendChannel(red, band.red, band.whole);
    }
    pixel[0] = uint8_t(blue), pixel[1] = uint8_t(green), pixel[2] = uint8_t(red);
    memo.mask = mask, memo.in = in;
    std::memcpy(&memo.out, pixel, 4);
  }
  // A row with partial fill rows or outline weights: every band touching it, fill before outline.
  void specialRow(uint8_t* pixel, int32_t row, uint32_t mask, uint32_t special) {
    std::size_t head = 0;
    if (record_ != nullptr) {
      runOpen_ = false;
      head = record_->size();
      record_->push_back(kSpecial);
    }
    const auto recordBlend = [&](int32_t s, int32_t weight) {
      if (record_ != nullptr && weight != 0) {
        record_->push_back(specialBlendWord(s, weight));
        (*record_)[head] += 1u << kTagBits;
      }
    };
    int32_t blue = pixel[0], green = pixel[1], red = pixel[2];
    for (uint32_t m = mask | special; m != 0; m &= m - 1) {
      const int32_t s = std::countr_zero(m);
      const WalkBand& band = bands_[s];
      const int32_t fill = (mask >> s & 1u) != 0   ? band.whole
                           : row == band.topRow    ? band.topWeight
                           : row == band.bottomRow ? band.bottomWeight
                                                   : 0;
      if (fill != 0) {
        blue = blendChannel(blue, band.blue, fill);
        green = blendChannel(green, band.green, fill);
        red = blendChannel(red, band.red, fill);
        recordBlend(s, fill);
      }
      if (row >= band.outlineFirst && row < band.outlineEnd) {
        const int32_t weight = band.outline[row - band.outlineFirst];
        recordBlend(s, weight);
        blue = blendChannel(blue, band.blue, weight);
        green = blendChannel(green, band.green, weight);
        red = blendChannel(red, band.red, weight);
      }
    }
    pixel[0] = uint8_t(blue), pixel[1] = uint8_t(green), pixel[2] = uint8_t(red);
  }

  std::vector<uint32_t>* record_;
  bool runOpen_ = false;  // the last word recorded is a run or skip under runMask_, at runAt_
  uint32_t runMask_ = 0;
  std::size_t runAt_ = 0;
  uint8_t* pixels_;
  int32_t stride_, rows_;
  uint32_t *enter_, *leave_, *special_;
  uint64_t* events_;
  WalkBand* bands_;
};

}  // namespace

namespace {

// The same doubles, bit for bit (NaN included, -0 apart from 0).
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

bool samePrototype(const AnalogPrototype& a, const AnalogPrototype& b) {
  return a.count == b.count && std::memcmp(a.sections, b.sections, sizeof a.sections) == 0;
}

}  // namespace

void EQGraph::drawCurves(CDIB* layer) {
  if (layer == nullptr || layer->pixels() == nullptr) return;
  if (analyserOn && (displayFlags & kHidesEq) != 0) return;
  const int32_t display = int32_t((displayFlags >> kDisplayShift) & 3u);
  const bool bandsDrawn = display != kDisplayTotal && display != kDisplayOff;
  const bool totalsDrawn = display != kDisplayBands && display != kDisplayOff;
  const bool filled = (displayFlags & kOutlineBands) == 0;
  const float a0 = kBandOpacities[(editFlags >> kBandOpacityShift) & 3u];
  const bool groupASet = groupA >= 0 && groupA <= 7;
  const bool groupBSet = groupB >= 0 && groupB <= 7;

  const int32_t h = plotHeight;
  const double twiceRange = 2.0 * double(range);
  const ZoomRange zoom{zoomLow, zoomHigh};
  const float hoverOpacity = a0 + 0.25f * panelOpacity;
  const std::size_t columns = std::min(std::size_t(plotWidth), graphTotalCache.size());
  const int32_t layerRows = layer->height(), layerColumns = layer->width();

  // The cache holds while the view's size, range and zoom are those it was made for.
  CurveCache& cache = curveCache;
  if (!cache.valid || cache.layerRows != layerRows || cache.layerColumns != layerColumns ||
      cache.plotWidth != plotWidth || cache.plotHeight != h || cache.columns != columns ||
      !sameBits(cache.twiceRange, twiceRange) || !sameBits(cache.zoomLow, zoomLow) ||
      !sameBits(cache.zoomHigh, zoomHigh)) {
    cache.valid = true;
    cache.layerRows = layerRows, cache.layerColumns = layerColumns;
    cache.plotWidth = plotWidth, cache.plotHeight = h, cache.columns = columns;
    cache.twiceRange = twiceRange, cache.zoomLow = zoomLow, cache.zoomHigh = zoomHigh;
    for (CurveCacheBand& band : cache.bands) band.responsesValid = band.drawingValid = false;
    const std::size_t entries = std::size_t(kBandCount) * columns;
    if (cache.responses.size() != entries) {
      cache.responses.assign(entries, Complex());
      cache.fills.assign(entries, CurveFill{});
      cache.outlineEnds.assign(entries, 0);
    }
  }

  // The bands drawn for group A, then those drawn only for group B (they are filled once); which of them
  // have their responses and drawing to make afresh.
  std::array<int32_t, kBandCount> listA{}, listB{};
  std::array<SectionForms, kBandCount> forms{};
  std::array<bool, kBandCount> freshResponses{}, freshDrawing{}, uncacheable{};
  int32_t countA = 0, countB = 0;
  for (int32_t b = 0; b < kBandCount; ++b) {
    CurveBand& band = curveBands[std::size_t(b)];
    const int32_t colour = bandColourOfEffect(effect, b);
    band.red = colour & 255;
    band.green = (colour >> 8) & 255;
    band.blue = (colour >> 16) & 255;
    band.prototype = AnalogPrototype::unity();
    band.inA = band.inB = band.parallel = false;
    band.previousA = band.previousB = 0.0;
    if (effect == nullptr || bandValue(b, kBandState) != 2.0f || !(groupASet || groupBSet)) continue;
    Plug::BandShape shape;
    effect->getBandShape(b, true, shape);
    band.prototype = shape.prototype;
    band.parallel = shape.parallel;
    const int32_t groups = wholeValue(bandValue(b, kBandGroups));
    band.inA = groupASet && inGroup(groups, groupA);
    band.inB = groupBSet && inGroup(groups, groupB);
    if (band.inA) listA[std::size_t(countA++)] = b;
    if (band.inB) listB[std::size_t(countB++)] = b;
    if (!band.inA && !band.inB) continue;

    CurveCacheBand& cached = cache.bands[std::size_t(b)];
    if (!cached.responsesValid || !samePrototype(cached.prototype, band.prototype)) {
      cached.prototype = band.prototype;
      cached.responsesValid = cached.drawingValid = false;
      freshResponses[std::size_t(b)] = true;
      forms[std::size_t(b)] = sectionFormsOf(band.prototype);
    }
    if (!bandsDrawn) continue;
    const float fillOpacity = filled ? (b == hoverBand ? hoverOpacity : a0) : 0.0f;
    if (!cached.drawingValid || cached.red != band.red || cached.green != band.green ||
        cached.blue != band.blue || cached.filled != filled ||
        std::bit_cast<uint32_t>(cached.fillOpacity) != std::bit_cast<uint32_t>(fillOpacity)) {
      cached.red = band.red, cached.green = band.green, cached.blue = band.blue;
      cached.filled = filled, cached.fillOpacity = fillOpacity;
      cached.drawingValid = false;
      freshDrawing[std::size_t(b)] = true;
      cached.outline.clear();
      if (cached.outline.capacity() == 0) cached.outline.reserve(8 * columns);
    }
  }

  double previousRowA = 0.0, previousRowB = 0.0;

  // The walk's scratch, sized with the layer.
  const std::size_t rowEntries = std::size_t(layerRows) + 1;
  if (bandsDrawn && curveWalk.enter.size() != rowEntries) {
    curveWalk.enter.assign(rowEntries, 0);
    curveWalk.leave.assign(rowEntries, 0);
    curveWalk.special.assign(rowEntries, 0);
    curveWalk.events.assign(rowEntries / 64 + 1, 0);
    curveWalk.outlineWeights.assign(std::size_t(kBandCount) * rowEntries, 0);
  }
  // A pass over kept bands with the lists, groups and modes of the last recorded one replays its record.
  CurveProgram& program = curveProgram;
  bool fresh = false;
  uint32_t parallel = 0;
  for (int32_t b = 0; b < kBandCount; ++b) {
    fresh = fresh || freshResponses[std::size_t(b)] || freshDrawing[std::size_t(b)];
    if (curveBands[std::size_t(b)].parallel) parallel |= 1u << b;
  }
  const bool sameKey = program.countA == countA && program.countB == countB &&
                       std::equal(listA.begin(), listA.begin() + countA, program.listA.begin()) &&
                       std::equal(listB.begin(), listB.begin() + countB, program.listB.begin()) &&
                       program.parallel == parallel && program.bandsDrawn == bandsDrawn &&
                       program.totalsDrawn == totalsDrawn && program.groupASet == groupASet &&
                       program.groupBSet == groupBSet && program.columnEnds.size() == columns;
  if (program.valid && sameKey && !fresh) {
    replayCurves(*layer, columns);
    if ((displayFlags & kHideHandles) == 0) drawHandles(layer);
    return;
  }
  program.valid = false;
  program.countA = countA, program.countB = countB;
  program.listA = listA, program.listB = listB;
  program.parallel = parallel;
  program.bandsDrawn = bandsDrawn, program.totalsDrawn = totalsDrawn;
  program.groupASet = groupASet, program.groupBSet = groupBSet;
  program.ops.clear();
  program.columnEnds.clear();
  // A frame that draws some band afresh (a drag) records only the first time, which sizes the record.
  bool recordable = !fresh || program.ops.capacity() == 0;
  std::vector<uint32_t>& ops = program.ops;

  std::array<WalkBand, kBandCount> walkBands{};
  std::optional<ColumnWalk> walk;
  if (bandsDrawn)
    walk.emplace(*layer, curveWalk.enter.data(), curveWalk.leave.data(), curveWalk.special.data(),
                 curveWalk.events.data(), walkBands.data(), recordable ? &ops : nullptr);

  // A band's responses at column j, evaluated in a pass that makes them afresh, else kept.
  Complex* const responses = cache.responses.data();
  const auto response = [&](int32_t b, std::size_t column) -> Complex& {
    return responses[column * kBandCount + std::size_t(b)];
  };
  const auto respond = [&](int32_t b, std::size_t column, double hz) {
    if (!freshResponses[std::size_t(b)]) return;
    Complex& r = response(b, column);
    const CurveBand& band = curveBands[std::size_t(b)];
    if (!quickResponse(band.prototype, forms[std::size_t(b)], hz, r)) r = curveResponse(band.prototype, hz);
  };
  const auto accumulate = [&](int32_t b, std::size_t column, Complex& serial, Complex& parallel) {
    const Complex& r = response(b, column);
    if (curveBands[std::size_t(b)].parallel)
      parallel += r - 1.0;
    else
      serial = times(serial, r);
  };

  // One drawn band at column j: its fill and its outline from the column before, the outline's part
  // left of the column blended at once. A band drawn afresh keeps what it hands the walk; a kept band
  // hands over the same again.
  int32_t drawnCount = 0;
  const auto addBand = [&](int32_t b, int32_t j, double& previous) {
    const CurveBand& band = curveBands[std::size_t(b)];
    CurveCacheBand& cached = cache.bands[std::size_t(b)];
    const std::size_t at = std::size_t(j) * kBandCount + std::size_t(b);
    const int32_t s = drawnCount++;
    WalkBand& w = walkBands[std::size_t(s)];
    w = WalkBand{};
    w.red = band.red, w.green = band.green, w.blue = band.blue;
    w.outline = curveWalk.outlineWeights.data() + std::size_t(s) * rowEntries;
    program.slotColour[std::size_t(s)] = uint32_t(band.red | band.green << 8 | band.blue << 16);
    program.slotWhole[std::size_t(s)] = weightOf(1.0f, cached.fillOpacity);
    const auto apply = [&](CurveOutlineEntry e) {
      if (!e.left()) {
        walk->addOutline(s, e.row(), e.weight());
        return;
      }
      blendPixel(layer->pixelAt(j - 1, e.row()), band.red, band.green, band.blue, e.weight());
      if (recordable) {
        ops.push_back(kLeft | uint32_t(s) << kTagBits | uint32_t(e.row()) << 8);
        ops.push_back(uint32_t(e.weight()));
      }
    };
    if (!freshDrawing[std::size_t(b)]) {
      walk->addFill(s, cache.fills[at]);
      const std::size_t first = j > 0 ? std::size_t(cache.outlineEnds[at - kBandCount]) : 0;
      const std::size_t end = std::size_t(cache.outlineEnds[at]);
      for (std::size_t e = first; e < end; ++e) apply(cached.outline[e]);
      return;
    }
    const double fraction = curveLevel(std::norm(response(b, std::size_t(j)))) / twiceRange;
    CurveFill& fill = cache.fills[at];
    fill = filled ? ColumnWalk::fillOf(layerRows, float(h * 0.5), float(fillEndRow(fraction, h)),
                                       cached.fillOpacity)
                  : CurveFill{};
    walk->addFill(s, fill);
    if (j > 0) {
      const float x1 = float(j - 0.5), y1 = float(curveRow(previous, h));
      const float x2 = float(j + 0.5), y2 = float(curveRow(fraction, h));
      const auto sink = [&](int32_t column, int32_t row, int32_t weight) {
        if ((column != j && column != j - 1) || row > CurveOutlineEntry::kMaxRow ||
            weight > CurveOutlineEntry::kMaxWeight) {
          // Never for the pass's segments: a weight that cannot be kept is drawn, and the band drawn
          // afresh next time.
          if (column == j)
            walk->addOutline(s, row, weight);
          else
            blendPixel(layer->pixelAt(column, row), band.red, band.green, band.blue, weight);
          uncacheable[std::size_t(b)] = true;
          recordable = false;
          return;
        }
        const CurveOutlineEntry e{uint32_t(row) | uint32_t(column != j) << 15 | uint32_t(weight) << 16};
        cached.outline.push_back(e);
        apply(e);
      };
      // The columns' x are whole numbers and halves, exact in float for any layer width, so a segment
      // is one column wide: flat ones are drawThickLine's horizontal rectangles.
      if (!segmentNeedsGeneralPath(x1, y1, x2, y2, 1.0f)) {
        columnSegmentCoverage(layerRows, layerColumns, x1, y1, x2, y2, 1.0f, 0.5f, sink);
      } else if (y1 == y2 && x2 - x1 == 1.0f) {
        horizontalCoverage(layerRows, layerColumns, x1, x2, y1, 1.0f, 0.5f, sink);
      } else {
        layer->drawThickLine(x1, y1, x2, y2, 1.0f, band.red, band.green, band.blue, 0.5f);
        uncacheable[std::size_t(b)] = true;
      }
    }
    cache.outlineEnds[at] = int32_t(cached.outline.size());
    previous = fraction;
  };

  for (std::size_t column = 0; column < columns; ++column) {
    const int32_t j = int32_t(column);
    const double hz = frequencyOfColumn(j, zoom, plotWidth);
    Complex serialA(1.0), parallelA(1.0), serialB(1.0), parallelB(1.0);
    for (int32_t i = 0; i < countA; ++i) {
      const int32_t b = listA[std::size_t(i)];
      respond(b, column, hz);
      accumulate(b, column, serialA, parallelA);
    }
    for (int32_t i = 0; i < countB; ++i) {
      const int32_t b = listB[std::size_t(i)];
      if (!curveBands[std::size_t(b)].inA) respond(b, column, hz);
      accumulate(b, column, serialB, parallelB);
    }
    if (bandsDrawn) {
      drawnCount = 0;
      for (int32_t i = 0; i < countA; ++i) {
        const int32_t b = listA[std::size_t(i)];
        addBand(b, j, curveBands[std::size_t(b)].previousA);
      }
      for (int32_t i = 0; i < countB; ++i) {
        const int32_t b = listB[std::size_t(i)];
        if (!curveBands[std::size_t(b)].inA) addBand(b, j, curveBands[std::size_t(b)].previousB);
      }
      walk->run(j);
    }
    const double levelA = curveLevel(std::norm(times(serialA, parallelA)));
    graphTotalCache[column] = levelA;
    // The total lines, drawn as drawColumnSegment draws them (flat ones as drawThickLine's rectangles).
    const auto total = [&](double previous, double row, uint32_t blue) {
      const float x1 = float(j - 1), y1 = float(previous), x2 = float(j), y2 = float(row);
      const int32_t red = blue != 0 ? 0 : 255, green = red, blueValue = 255;
      const auto sink = [&](int32_t c, int32_t r, int32_t weight) {
        blendPixel(layer->pixelAt(c, r), red, green, blueValue, weight);
        if (!recordable) return;
        if (c > j || c < j - 3 || r > kProgramMaxRow) {
          recordable = false;
          return;
        }
        ops.push_back(kTotal | uint32_t(j - c) << kTagBits | blue << 5 | uint32_t(r) << 8);
        ops.push_back(uint32_t(weight));
      };
      if (!std::isfinite(y1) || !std::isfinite(y2)) return;
      if (!segmentNeedsGeneralPath(x1, y1, x2, y2, 2.0f)) {
        columnSegmentCoverage(layerRows, layerColumns, x1, y1, x2, y2, 2.0f, 1.0f, sink);
      } else if (y1 == y2 && x2 - x1 == 1.0f) {
        horizontalCoverage(layerRows, layerColumns, x1, x2, y1, 2.0f, 1.0f, sink);
      } else {
        layer->drawThickLine(x1, y1, x2, y2, 2.0f, red, green, blueValue, 1.0f);
        recordable = false;
      }
    };
    if (groupBSet) {
      const double row = curveRow(curveLevel(std::norm(times(serialB, parallelB))) / twiceRange, h);
      if (j > 0 && totalsDrawn) total(previousRowB, row, 1);
      previousRowB = row;
      totalCurveCache[column] = row;
    }
    if (groupASet) {
      const double row = curveRow(levelA / twiceRange, h);
      if (j > 0 && totalsDrawn) total(previousRowA, row, 0);
      previousRowA = row;
      totalCurveCache[column] = row;
    }
    program.columnEnds.push_back(ops.size());
  }

  // What was made afresh is kept (a segment drawn by drawThickLine itself cannot be replayed).
  for (int32_t b = 0; b < kBandCount; ++b) {
    CurveCacheBand& cached = cache.bands[std::size_t(b)];
    if (freshResponses[std::size_t(b)]) cached.responsesValid = true;
    if (freshDrawing[std::size_t(b)]) cached.drawingValid = !uncacheable[std::size_t(b)];
    if (uncacheable[std::size_t(b)]) recordable = false;
  }
  program.totalLevels.assign(graphTotalCache.begin(), graphTotalCache.begin() + std::ptrdiff_t(columns));
  program.totalRows.assign(totalCurveCache.begin(), totalCurveCache.begin() + std::ptrdiff_t(columns));
  program.valid = recordable;
  if (recordable) buildRowRuns(layerRows, columns);

  if ((displayFlags & kHideHandles) == 0) drawHandles(layer);
}

void EQGraph::buildRowRuns(int32_t rows, std::size_t columns) {
  CurveProgram& program = curveProgram;
  const std::size_t n = std::size_t(std::max(rows, 0));
  program.rowRunStarts.assign(n + 1, 0);
  program.rowRunColumn.assign(n, -2);
  program.rowRunMask.assign(n, 0);
  // Twice over the record: the count of each row's spans, then the spans; a run continues a row's last
  // span when that span ends at the column before under the same mask.
  const auto each = [&](auto&& add) {
    std::fill(program.rowRunColumn.begin(), program.rowRunColumn.end(), -2);
    const uint32_t* op = program.ops.data();
    for (std::size_t column = 0; column < columns; ++column) {
      const uint32_t* const end = program.ops.data() + program.columnEnds[column];
      const int32_t j = int32_t(column);
      int32_t row = 0;
      while (op < end) {
        const uint32_t word = *op++;
        const int32_t count = int32_t(word >> kTagBits);
        switch (word & kTagMask) {
          case kSkip:
            row += count;
            break;
          case kRun: {
            const uint32_t mask = *op++;
            for (int32_t r = row; r < row + count && r < rows; ++r) {
              const bool continues =
                  program.rowRunColumn[std::size_t(r)] == j - 1 && program.rowRunMask[std::size_t(r)] == mask;
              add(r, j, mask, continues);
              program.rowRunColumn[std::size_t(r)] = j;
              program.rowRunMask[std::size_t(r)] = mask;
            }
            row += count;
            break;
          }
          case kSpecial:
            op += count;
            ++row;
            break;
          default:  // kLeft, kTotal
            ++op;
            break;
        }
      }
    }
  };
  each([&](int32_t r, int32_t, uint32_t, bool continues) {
    if (!continues) ++program.rowRunStarts[std::size_t(r) + 1];
  });
  for (std::size_t r = 0; r < n; ++r) program.rowRunStarts[r + 1] += program.rowRunStarts[r];
  program.rowRuns.resize(program.rowRunStarts[n]);
  std::vector<uint32_t>& next = program.rowRunFill;
  next.assign(program.rowRunStarts.begin(), program.rowRunStarts.end() - 1);
  each([&](int32_t r, int32_t j, uint32_t mask, bool continues) {
    uint32_t& at = next[std::size_t(r)];
    if (continues)
      program.rowRuns[at - 1].end = j + 1;
    else
      program.rowRuns[at++] = {j, j + 1, mask};
  });
}

void EQGraph::replayCurves(CDIB& layer, std::size_t columns) {
  const CurveProgram& program = curveProgram;
  uint8_t* const pixels = layer.pixels();
  const std::ptrdiff_t stride = layer.stride();
  // The drawn bands' colours by slot, then white and blue for the totals.
  std::array<int32_t, 3 * (kBandCount + 2)> colours{};
  for (int32_t s = 0; s < kBandCount + 2; ++s) {
    const uint32_t c = s < kBandCount    ? program.slotColour[std::size_t(s)]
                       : s == kBandCount ? 0xFFFFFFu
                                         : 0xFF0000u;
    colours[std::size_t(3 * s)] = int32_t(c & 255);
    colours[std::size_t(3 * s + 1)] = int32_t((c >> 8) & 255);
    colours[std::size_t(3 * s + 2)] = int32_t((c >> 16) & 255);
  }
  const auto blend = [&](uint8_t* pixel, uint32_t slot, int32_t weight) {
    const int32_t* c = &colours[3 * std::size_t(slot)];
    blendPixel(pixel, c[0], c[1], c[2], weight);
  };
#if defined(__SSE2__)
  // The slots' colours as 16-bit lanes in the pixels' order: blue, green, red, alpha.
  __m128i lanes[kBandCount];
  for (int32_t s = 0; s < kBandCount; ++s) {
    const int32_t* c = &colours[3 * std::size_t(s)];
    lanes[s] = _mm_setr_epi16(int16_t(c[2]), int16_t(c[1]), int16_t(c[0]), 0, 0, 0, 0, 0);
  }
#endif
  // The runs, row by row. A span's pixels that equal one of the last two blended under its mask take
  // that result (the pixels under the curves repeat along a row: the grid, the analyser's fills).
  const std::size_t rowCount = program.rowRunStarts.empty() ? 0 : program.rowRunStarts.size() - 1;
  for (std::size_t r = 0; r < rowCount && r < std::size_t(layer.height()); ++r) {
    auto* const rowPixels = reinterpret_cast<uint32_t*>(pixels + std::ptrdiff_t(r) * stride);
    uint32_t memoMask = 0, in0 = 0, out0 = 0, in1 = 0, out1 = 0;
    int32_t known = 0;  // how many of the two results hold for memoMask
    for (uint32_t k = program.rowRunStarts[r]; k < program.rowRunStarts[r + 1]; ++k) {
      const CurveProgram::RowRun& span = program.rowRuns[k];
      if (span.mask != memoMask) memoMask = span.mask, known = 0;
      uint32_t* p = rowPixels + span.first;
      uint32_t* const last = rowPixels + span.end;
      while (p < last) {
#if defined(__SSE2__)
        if (known > 0 && last - p >= 4) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_set1_epi32(int32_t(in0)))) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_set1_epi32(int32_t(out0)));
            p += 4;
            continue;
          }
        }
#endif
        const uint32_t in = *p;
        if (known > 0 && in == in0) {
          *p++ = out0;
          continue;
        }
        if (known > 1 && in == in1) {
          std::swap(in0, in1), std::swap(out0, out1);
          *p++ = out0;
          continue;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(p);
        int32_t blue = bytes[0], green = bytes[1], red = bytes[2];
        for (uint32_t m = memoMask; m != 0; m &= m - 1) {
          const int32_t s = std::countr_zero(m);
          const int32_t* c = &colours[3 * std::size_t(s)];
          const int32_t whole = program.slotWhole[std::size_t(s)];
          red = blendChannel(red, c[0], whole);
          green = blendChannel(green, c[1], whole);
          blue = blendChannel(blue, c[2], whole);
        }
        in1 = in0, out1 = out0;
        in0 = in, out0 = (in & 0xFF000000u) | uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
        known = std::min(known + 1, 2);
        *p++ = out0;
      }
    }
  }
  // Then, column by column, the single rows, the outline parts left of each column and the total lines.
  const uint32_t* op = program.ops.data();
  for (std::size_t column = 0; column < columns; ++column) {
    const uint32_t* const end = program.ops.data() + program.columnEnds[column];
    uint8_t* const top = pixels + 4 * std::ptrdiff_t(column);
    uint8_t* pixel = top;
    while (op < end) {
      const uint32_t word = *op++;
      const uint32_t n = word >> kTagBits;
      switch (word & kTagMask) {
        case kSkip:
          pixel += std::ptrdiff_t(n) * stride;
          break;
        case kRun:  // blended row by row above
          ++op;
          pixel += std::ptrdiff_t(n) * stride;
          break;
        case kSpecial: {
#if defined(__SSE2__)
          // The row's channels as 16-bit lanes (alpha's weight is 0): d = colour − pixel, then
          // pixel += (d·w) >> 16, the high half of d times the weight's low 16 bits, plus d from 32768 on.
          const __m128i zero = _mm_setzero_si128();
          uint32_t in;
          std::memcpy(&in, pixel, 4);
          __m128i p = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(in)), zero);
          for (uint32_t i = 0; i < n; ++i, ++op) {
            const __m128i x = _mm_cvtsi32_si128(int32_t(*op >> 5));
            const __m128i w = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 0, 0, 0));
            const __m128i f = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 1, 1, 1));
            const __m128i d = _mm_sub_epi16(lanes[*op & 31u], p);
            p = _mm_add_epi16(p, _mm_add_epi16(_mm_mulhi_epi16(d, w), _mm_mullo_epi16(d, f)));
          }
          in = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
          std::memcpy(pixel, &in, 4);
#else
          for (uint32_t i = 0; i < n; ++i, ++op) blend(pixel, *op & 31u, specialBlendWeight(*op));
#endif
          pixel += stride;
          break;
        }
        case kLeft:
          blend(top - 4 + std::ptrdiff_t(word >> 8) * stride, (word >> kTagBits) & 31u, int32_t(*op++));
          break;
        default:  // kTotal
          blend(top - 4 * std::ptrdiff_t((word >> kTagBits) & 3u) + std::ptrdiff_t(word >> 8) * stride,
                kBandCount + ((word >> 5) & 1u), int32_t(*op++));
          break;
      }
    }
  }
  std::copy(program.totalLevels.begin(), program.totalLevels.end(), graphTotalCache.begin());
  // With no group set a pass leaves the row cache as it was.
  if (program.groupASet || program.groupBSet)
    std::copy(program.totalRows.begin(), program.totalRows.end(), totalCurveCache.begin());
}

void EQGraph::drawHandles(CDIB* layer) {
  if (effect == nullptr) return;
  const double baseRadius = (editFlags & kLargerHandles) != 0 ? 8.0 : 6.0;
  for (int32_t b = 0; b < kBandCount; ++b) {
    const float state = bandValue(b, kBandState);
    if (state == 0.0f || !isBandShown(b)) continue;
    double x = 0.0, y = 0.0, curveX = 0.0, curveY = 0.0;
    getHandlePosition(b, x, y, &curveX, &curveY);
    const CurveBand& band = curveBands[std::size_t(b)];
    int32_t red = band.red, green = band.green, blue = band.blue;
    float opacity = 1.0f;
    if (state == 1.0f) {
      red = (red + 384) / 4;
      green = (green + 384) / 4;
      blue = (blue + 384) / 4;
      opacity = 0.5f;
    }
    const bool line = state != 1.0f && curveY != y;
    const double radius = baseRadius + (b == hoverBand || isBandSelected(b) ? 2.0 : 0.0);
    HandleDrawing& drawing = handleDrawings[std::size_t(b)];
    if (drawing.valid && sameBits(drawing.x, x) && sameBits(drawing.y, y) && drawing.line == line &&
        (!line || sameBits(drawing.lineTo, curveY)) && sameBits(drawing.radius, radius) &&
        drawing.red == red && drawing.green == green && drawing.blue == blue &&
        std::bit_cast<uint32_t>(drawing.opacity) == std::bit_cast<uint32_t>(opacity) &&
        drawing.layerWidth == layer->width() && drawing.layerHeight == layer->height()) {
      layer->replayBlends(drawing.blends);
    } else {
      drawing = HandleDrawing{true,
                              x,
                              y,
                              curveY,
                              radius,
                              line,
                              red,
                              green,
                              blue,
                              layer->width(),
                              layer->height(),
                              opacity,
                              std::move(drawing.blends)};
      drawing.blends.clear();
      layer->setBlendRecord(&drawing.blends);
      if (line) layer->drawThickVerticalLine(float(x), float(y), float(curveY), 1.0f, red, green, blue, 1.0f);
      layer->drawHandleDisc(x, y, radius, float(red), float(green), float(blue), opacity, 255.0f);
      layer->setBlendRecord(nullptr);
    }
    if ((displayFlags & kBandNumbers) != 0 && font1 != nullptr) {
      char text[8];
      std::snprintf(text, sizeof text, "%d", b + 1);
      const int32_t left = int32_t(x - font1->getStringWidth(text) / 2 + 0.5);
      const uint32_t inverse = uint32_t(255 - red) | uint32_t(255 - green) << 8 | uint32_t(255 - blue) << 16;
      font1->drawString(*layer, left, int32_t(y) - 3, text, inverse, 1.0f);
    }
  }
}
