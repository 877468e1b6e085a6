#pragma once
// The spectrum analyser's arithmetic, kept out of the graph that draws it: the preference tables, the
// level of a bin, the mapping of bins onto pixel columns, the peak hold, the smoothing, the column hue and
// the level labels' rows. EQGraphAnalyser.cpp composes these; the tests check them by tables.
//
// Pure; any thread.
#include <cstdint>

namespace analyser {

inline constexpr int32_t kFrameLength = 8192;
inline constexpr int32_t kBinCount = 4096;
// Magnitudes (after the division by the frame length) never go below this.
inline constexpr double kMagnitudeFloor = 1e-10;
inline constexpr int32_t kSpectrographRows = 256;

// The "Analyser" preferences by their index (0..3; other indexes are held to that range).
double rangeDb(int32_t index);              // "Range": 96, 80, 64, 48
double topDb(int32_t index);                // "Top": 0, -12, -24, -36
double tiltDbPerOctave(int32_t index);      // "Tilt": 0, 3, 4.5, 6
int32_t smoothingHalfWidth(int32_t index);  // "Smoothing": 1, 2, 4, 8
float opacity(int32_t index);               // "Opacity": 1, 0.75, 0.5, 0.25
double saturation(int32_t index);           // "Saturation": 1, 0.66, 0.33, 0

// The magnitude of a bin from its transform pair, divided by the frame length and floored; a pair that
// is not finite counts as the floor.
double binMagnitude(double re, double im);
// The tilt offset of bin k in dB (single precision): the tilt times log2 of the bin's frequency (k times
// binHz) over 1 kHz; 0 for no tilt; for bin 0 with a tilt, minus infinity (drawn at the bottom).
float tiltOffset(int32_t k, double binHz, double tilt);
// The normalised level of a bin: how far its level in dB, tilt included, lies below the top, as a share
// of the range, held to 0 (top edge) .. 1 (bottom edge).
double binLevel(double magnitude, double top, double range, float tiltOffsetDb);

// Where column i of `columns` over lowest..highest Hz starts, in bins (binsPerHz = 8192 / fs), held to
// 0..4095.
double columnBin(int32_t i, int32_t columns, double lowest, double highest, double binsPerHz);
// The value of a column from the bin levels levels[0..4095]: the levels interpolated at `start` (inside the
// bins: the last bin is taken as it is), lowered to the smallest level of the bins the column covers when
// it covers more than one (end > start + 1).
double columnValue(const double* levels, double start, double end);

// Peak hold of one column: the held height decayed, raised to the column's new height (1 - its level).
inline double peakHold(double held, double decay, double columnLevel) {
  const double decayed = held * decay;
  const double fresh = 1.0 - columnLevel;
  return fresh > decayed ? fresh : decayed;
}
// Each column the mean of the 2 halfWidth - 1 columns centred on it, those past the ends counting as 0,
// by a running sum. in and out must not overlap.
void smoothColumns(const double* in, double* out, int32_t n, int32_t halfWidth);

// The hue in degrees of a column position: the position's frequency on the log scale from 10 Hz to the
// half rate, as a share of a turn, a quarter turn back.
struct HueScale {
  double offset = 0.0;     // the share at column 0: ln(lowest / 10) / ln(nyquist / 10)
  double perColumn = 0.0;  // the share a column adds
  double hueAt(double x) const;
};
HueScale hueScale(double lowest, double highest, double nyquist, int32_t columns);

// The top row of level label j of a grid of n rows over a plot h high: 4 rows above grid row j, at
// least 2, and no lower than h - 9.
int32_t labelRow(int32_t j, int32_t n, int32_t h);

}  // namespace analyser
