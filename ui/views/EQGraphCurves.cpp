// The response graph's curves and handles: each shown band's analog prototype evaluated at every column,
// the group totals (serial bands multiply, parallel bands add H − 1), the fills, outlines and total lines,
// and the handles with their numbers over them.
#include "ui/views/EQGraphCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// ∫ max(g(x) − c, 0) dx over a piece of length `length` on which g runs linearly from ga to gb.
inline double areaAbove(double ga, double gb, double length, double c) {
  if (ga >= c && gb >= c) return length * ((ga + gb) * 0.5 - c);
  if (ga <= c && gb <= c) return 0.0;
  const double top = std::max(ga, gb) - c;
  return length * top * top / (2.0 * std::fabs(gb - ga));
}

// A polyline through three points with rising x: one boundary (upper or lower) of the rectangle.
struct Chain {
  double x0, y0, x1, y1, x2, y2;
  double at(double x) const {
    if (x <= x1) return x1 > x0 ? y0 + (x - x0) * (y1 - y0) / (x1 - x0) : y1;
    return x2 > x1 ? y1 + (x - x1) * (y2 - y1) / (x2 - x1) : y1;
  }
};

}  // namespace

void drawColumnSegment(CDIB& layer, float x1, float y1, float x2, float y2, float width, int32_t red,
                       int32_t green, int32_t blue, float opacity) {
  if (layer.pixels() == nullptr) return;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
      !std::isfinite(width) || !std::isfinite(opacity))
    return;
  const float dxf = x2 - x1, dyf = y2 - y1;
  // Coordinates far outside any layer take the general path, which clips before it converts.
  constexpr float kFar = 1e7f;
  const bool far = std::fabs(x1) > kFar || std::fabs(y1) > kFar || std::fabs(x2) > kFar ||
                   std::fabs(y2) > kFar || std::fabs(width) > kFar;
  if (far || dxf == 0.0f || dyf == 0.0f || std::fabs(dxf) > 1.0f) {
    layer.drawThickLine(x1, y1, x2, y2, width, red, green, blue, opacity);
    return;
  }
  red = std::clamp(red, 0, 255), green = std::clamp(green, 0, 255), blue = std::clamp(blue, 0, 255);
  // The rectangle drawThickLine fills: the segment widened by half the width on each side.
  const double dx = dxf, dy = dyf;
  const double p = (1.0 / std::sqrt(dx * dx + dy * dy)) * (double(width) * 0.5);
  const double o = dy * p, t = dx * p;
  const double qx[4] = {x1 + o, x1 - o, x2 - o, x2 + o};
  const double qy[4] = {y1 - t, y1 + t, y2 + t, y2 - t};
  // Corners by x: the leftmost and rightmost join the lower chain (through the middle corner of smaller
  // y) and the upper chain (through the other).
  int order[4] = {0, 1, 2, 3};
  std::sort(order, order + 4, [&](int a, int b) { return qx[a] < qx[b]; });
  const int left = order[0], right = order[3];
  int lowMid = order[1], highMid = order[2];
  if (qy[lowMid] > qy[highMid]) std::swap(lowMid, highMid);
  const Chain lower{qx[left], qy[left], qx[lowMid], qy[lowMid], qx[right], qy[right]};
  const Chain upper{qx[left], qy[left], qx[highMid], qy[highMid], qx[right], qy[right]};
  const double minY = std::min({qy[0], qy[1], qy[2], qy[3]}), maxY = std::max({qy[0], qy[1], qy[2], qy[3]});
  const int32_t rows = layer.height(), columns = layer.width();
  const int32_t row0 = int32_t(std::max(0.0, std::floor(minY)));
  const int32_t row1 = int32_t(std::min(double(rows), std::ceil(maxY)));
  if (row0 >= row1) return;

  // The breaks: the corners' x and the column edges between them, in order.
  double breaks[8];
  int32_t nBreaks = 0;
  breaks[nBreaks++] = qx[left];
  for (int m = 1; m <= 3; ++m) {
    const double next = m < 3 ? qx[order[m]] : qx[right];
    for (double edge = std::floor(breaks[nBreaks - 1]) + 1.0; edge < next && nBreaks < 7; edge += 1.0)
      breaks[nBreaks++] = edge;
    if (nBreaks < 8) breaks[nBreaks++] = next;
  }
  struct Piece {
    double length, loA, loB, hiA, hiB;
  };
  const int32_t stride = layer.stride();
  const int32_t value[3] = {blue, green, red};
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
      const Piece q{xb - xa, lower.at(xa), lower.at(xb), upper.at(xa), upper.at(xb)};
      top = std::min({top, q.loA, q.loB});
      bottom = std::max({bottom, q.hiA, q.hiB});
      pieces[count++] = q;
    }
    if (count == 0 || column < 0 || column >= columns) continue;
    const int32_t first = std::max(row0, int32_t(std::floor(top)));
    const int32_t last = std::min(row1, int32_t(std::ceil(bottom)));
    uint8_t* pixel = layer.pixelAt(column, first);
    for (int32_t i = first; i < last; ++i, pixel += stride) {
      double area = 0.0;
      for (int32_t n = 0; n < count; ++n) {
        const Piece& q = pieces[n];
        area += areaAbove(q.hiA, q.hiB, q.length, i) - areaAbove(q.hiA, q.hiB, q.length, i + 1) -
                areaAbove(q.loA, q.loB, q.length, i) + areaAbove(q.loA, q.loB, q.length, i + 1);
      }
      const float k16 = float(area) * opacity * 65536.0f;
      if (!(k16 > 0.0f)) continue;
      const int32_t weight = k16 >= 65536.0f ? 65536 : int32_t(k16);
      for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(pixel[c] + (((value[c] - pixel[c]) * weight) >> 16));
    }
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
  const auto weightOf = [opacity](float coverage) {
    const float k = coverage * opacity * 65536.0f;
    if (!(k > 0.0f)) return 0;
    return k >= 65536.0f ? 65536 : int32_t(k);
  };
  const auto blend = [red, green, blue](uint8_t* pixel, int32_t weight) {
    pixel[0] = uint8_t(pixel[0] + (((blue - pixel[0]) * weight) >> 16));
    pixel[1] = uint8_t(pixel[1] + (((green - pixel[1]) * weight) >> 16));
    pixel[2] = uint8_t(pixel[2] + (((red - pixel[2]) * weight) >> 16));
  };
  const auto partial = [y1, y2](int32_t i) {
    const float a = std::max(y1, float(i)), b = std::min(y2, float(i + 1));
    return b > a ? b - a : 0.0f;
  };
  const int32_t stride = layer.stride();
  const int32_t top = int32_t(first), bottom = int32_t(last);
  // The end rows may be partly covered; every row between them is whole, at one weight.
  uint8_t* pixel = layer.pixelAt(column, top);
  if (const int32_t w = weightOf(partial(top)); w != 0) blend(pixel, w);
  if (bottom - top == 1) return;
  const int32_t whole = weightOf(1.0f);
  pixel += stride;
  for (int32_t i = top + 1; i < bottom - 1; ++i, pixel += stride) blend(pixel, whole);
  if (const int32_t w = weightOf(partial(bottom - 1)); w != 0) blend(pixel, w);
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

  // The bands drawn for group A, then those drawn only for group B (they are filled once).
  std::array<int32_t, kBandCount> listA{}, listB{};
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
  }

  const int32_t h = plotHeight;
  const double twiceRange = 2.0 * double(range);
  const ZoomRange zoom{zoomLow, zoomHigh};
  const float hoverOpacity = a0 + 0.25f * panelOpacity;
  const std::size_t columns = std::min(std::size_t(plotWidth), graphTotalCache.size());
  double previousRowA = 0.0, previousRowB = 0.0;

  // One band at column j: its fill and outline, then its share of the group's total.
  const auto addBand = [&](int32_t b, double hz, int32_t j, bool drawn, double& previous, Complex& serial,
                           Complex& parallel) {
    const CurveBand& band = curveBands[std::size_t(b)];
    const Complex response = curveResponse(band.prototype, hz);
    const double fraction = curveLevel(std::norm(response)) / twiceRange;
    if (drawn && bandsDrawn) {
      if (filled)
        fillColumnSpan(*layer, j, float(h * 0.5), float(fillEndRow(fraction, h)), band.red, band.green,
                       band.blue, b == hoverBand ? hoverOpacity : a0);
      if (j > 0)
        drawColumnSegment(*layer, float(j - 0.5), float(curveRow(previous, h)), float(j + 0.5),
                          float(curveRow(fraction, h)), 1.0f, band.red, band.green, band.blue, 0.5f);
    }
    previous = fraction;
    if (band.parallel)
      parallel += response - 1.0;
    else
      serial = times(serial, response);
  };

  for (std::size_t column = 0; column < columns; ++column) {
    const int32_t j = int32_t(column);
    const double hz = frequencyOfColumn(j, zoom, plotWidth);
    Complex serialA(1.0), parallelA(1.0), serialB(1.0), parallelB(1.0);
    for (int32_t i = 0; i < countA; ++i) {
      const int32_t b = listA[std::size_t(i)];
      addBand(b, hz, j, true, curveBands[std::size_t(b)].previousA, serialA, parallelA);
    }
    for (int32_t i = 0; i < countB; ++i) {
      const int32_t b = listB[std::size_t(i)];
      CurveBand& band = curveBands[std::size_t(b)];
      addBand(b, hz, j, !band.inA, band.previousB, serialB, parallelB);
    }
    const double levelA = curveLevel(std::norm(times(serialA, parallelA)));
    graphTotalCache[column] = levelA;
    if (groupBSet) {
      const double row = curveRow(curveLevel(std::norm(times(serialB, parallelB))) / twiceRange, h);
      if (j > 0 && totalsDrawn)
        drawColumnSegment(*layer, float(j - 1), float(previousRowB), float(j), float(row), 2.0f, 0, 0, 255,
                          1.0f);
      previousRowB = row;
      totalCurveCache[column] = row;
    }
    if (groupASet) {
      const double row = curveRow(levelA / twiceRange, h);
      if (j > 0 && totalsDrawn)
        drawColumnSegment(*layer, float(j - 1), float(previousRowA), float(j), float(row), 2.0f, 255, 255,
                          255, 1.0f);
      previousRowA = row;
      totalCurveCache[column] = row;
    }
  }

  if ((displayFlags & kHideHandles) == 0) drawHandles(layer);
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
    } else if (curveY != y) {
      layer->drawThickVerticalLine(float(x), float(y), float(curveY), 1.0f, red, green, blue, 1.0f);
    }
    const double radius = baseRadius + (b == hoverBand || isBandSelected(b) ? 2.0 : 0.0);
    layer->drawHandleDisc(x, y, radius, float(red), float(green), float(blue), opacity, 255.0f);
    if ((displayFlags & kBandNumbers) != 0 && font1 != nullptr) {
      char text[8];
      std::snprintf(text, sizeof text, "%d", b + 1);
      const int32_t left = int32_t(x - font1->getStringWidth(text) / 2 + 0.5);
      const uint32_t inverse = uint32_t(255 - red) | uint32_t(255 - green) << 8 | uint32_t(255 - blue) << 16;
      font1->drawString(*layer, left, int32_t(y) - 3, text, inverse, 1.0f);
    }
  }
}
