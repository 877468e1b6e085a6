#pragma once
// The response graph's curve arithmetic, away from the view: a band's complex response at a column with
// the graph's zero rule, levels of powers, the rows curves and fills are drawn at, and where a band's handle
// sits. Every value that reaches a pixel coordinate is finite and held to the plot, whatever the band
// values were.
//
// Pure functions; any thread.
#include <complex>
#include <cstdint>

class CDIB;

#include "dsp/Sections.h"
#include "ui/views/EQGraphScale.h"

// What one band's drawing hands the curve pass's walk down one column, kept across frames: its fill
// (whole rows at one weight between at most two partly covered rows) and its outline's weights.
struct CurveFill {
  int32_t whole = 0;                   // the weight of a whole row
  int32_t topRow = -1, topWeight = 0;  // partly covered end rows (-1: none)
  int32_t bottomRow = -1, bottomWeight = 0;
  int32_t start = 0, end = 0;  // the whole rows [start, end)
};
// One weight of a band's outline segment into column j: its row, whether it falls in column j − 1
// instead, and the weight (the outlines' opacity is one half, so it fits 16 bits), in 32 bits.
struct CurveOutlineEntry {
  static constexpr int32_t kMaxRow = 0x7FFF, kMaxWeight = 0xFFFF;
  uint32_t bits;
  int32_t row() const { return int32_t(bits & 0x7FFFu); }
  bool left() const { return ((bits >> 15) & 1u) != 0; }
  int32_t weight() const { return int32_t(bits >> 16); }
};

// The floor and ceiling of every curve level: exact silence and NaN sit on the floor.
inline constexpr double kCurveFloorDb = -200.0;
inline constexpr double kCurveCeilingDb = 200.0;

// H(j·f) of a prototype: the numerator product over the denominator product; where the denominator
// product vanishes (an undamped pole on the axis), 1 over a vanishing numerator, else 0.
std::complex<double> curveResponse(const AnalogPrototype& prototype, double hz);
// 10·log10 of a power ratio, held to the floor and ceiling; 0 and NaN give the floor.
double curveLevel(double power);
// The row of a level fraction R = dB / (2 · range): (0.5 − R) · height, held to 0..height; NaN is the floor.
double curveRow(double fraction, int32_t height);
// Where a band's fill ends for a level fraction: held to the plot, a fill that reaches an edge ends half a
// pixel inside it.
double fillEndRow(double fraction, int32_t height);

// What a band's handle position is made of.
struct HandleInput {
  int32_t type;      // the band's Type value: 3, 4 shelves; 2, 5 pass bands
  double gain;       // the Gain value, −1..1 of the scale
  double scale;      // the kScale value in dB
  double frequency;  // the band filter's frequency, Hz
  double magnitude;  // |H| of its forced prototype at that frequency
};
struct HandlePoint {
  double x, y;            // the handle
  double curveX, curveY;  // the curve at the band's frequency
};
// Plot pixels: x on the zoomed axis, at least 0 and below the width; the curve point at the magnitude
// (floored at −120 dB); shelves at their full gain, pass bands at mid-height; rows held to 0..height.
HandlePoint handlePositionOf(const HandleInput& in, const ZoomRange& zoom, double range, int32_t width,
                             int32_t height);

// CDIB::drawThickLine for a segment at most one column wide (|x2 − x1| ≤ 1), as the curves' outlines
// are: the same rectangle and exact covered areas, integrated column by column over the rectangle's
// upper and lower edges instead of clipped row by row. Pixels agree with drawThickLine's to one level.
void drawColumnSegment(CDIB& layer, float x1, float y1, float x2, float y2, float width, int32_t red,
                       int32_t green, int32_t blue, float opacity);
// CDIB::drawThickVerticalLine at x = column + 0.5 with width 1 (one whole column, as the curves' fills
// are), pixel for pixel, with the blend inlined.
void fillColumnSpan(CDIB& layer, int32_t column, float y1, float y2, int32_t red, int32_t green, int32_t blue,
                    float opacity);
