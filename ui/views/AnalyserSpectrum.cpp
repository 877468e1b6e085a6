#include "ui/views/AnalyserSpectrum.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace analyser {

namespace {

template <class T>
T pick(const std::array<T, 4>& table, int32_t index) {
  return table[std::size_t(std::clamp(index, 0, 3))];
}

}  // namespace

double rangeDb(int32_t index) { return pick<double>({96, 80, 64, 48}, index); }
double topDb(int32_t index) { return pick<double>({0, -12, -24, -36}, index); }
double tiltDbPerOctave(int32_t index) { return pick<double>({0, 3, 4.5, 6}, index); }
int32_t smoothingHalfWidth(int32_t index) { return pick<int32_t>({1, 2, 4, 8}, index); }
float opacity(int32_t index) { return pick<float>({1.0f, 0.75f, 0.5f, 0.25f}, index); }
double saturation(int32_t index) { return pick<double>({1, 0.66, 0.33, 0}, index); }

double binMagnitude(double re, double im) {
  const double m = std::sqrt(re * re + im * im) / double(kFrameLength);
  // A blown-up source gives a pair that is not finite: it shows as silence, never as NaN.
  if (!std::isfinite(m) || m < kMagnitudeFloor) return kMagnitudeFloor;
  return m;
}

float tiltOffset(int32_t k, double binHz, double tilt) {
  if (tilt == 0.0) return 0.0f;
  return float(tilt) * std::log2(float(double(k) * binHz / 1000.0));
}

double binLevel(double magnitude, double top, double range, float tiltOffsetDb) {
  const double v = (top - 20.0 * std::log10(magnitude) - double(tiltOffsetDb)) / range;
  if (!(v > 0.0)) return 0.0;
  return v < 1.0 ? v : 1.0;
}

double columnBin(int32_t i, int32_t columns, double lowest, double highest, double binsPerHz) {
  const double b = lowest * std::pow(highest / lowest, double(i) / double(columns)) * binsPerHz;
  if (!(b > 0.0)) return 0.0;
  return b < double(kBinCount - 1) ? b : double(kBinCount - 1);
}

double columnValue(const double* levels, double start, double end) {
  const int32_t bin = int32_t(start);
  // At the last bin there is no neighbour to interpolate towards.
  double c = bin >= kBinCount - 1 ? levels[kBinCount - 1]
                                  : levels[bin] + (start - double(bin)) * (levels[bin + 1] - levels[bin]);
  if (end > start + 1.0) {
    const int32_t last = int32_t(end) - 1;
    for (int32_t k = bin; k <= last; ++k) c = std::min(c, levels[k]);
  }
  return c;
}

void smoothColumns(const double* in, double* out, int32_t n, int32_t halfWidth) {
  if (n <= 0) return;
  const int32_t half = std::max(1, halfWidth);
  const double divisor = double(2 * half - 1);
  // The columns within half - 1 of column i; the sum starts with the columns right of column 0.
  double sum = 0.0;
  for (int32_t k = 0; k < std::min(n, half - 1); ++k) sum += in[k];
  for (int32_t i = 0; i < n; ++i) {
    const int32_t entering = i + half - 1;
    const int32_t leaving = i - half;
    if (entering < n) sum += in[entering];
    if (leaving >= 0) sum -= in[leaving];
    out[i] = sum / divisor;
  }
}

double HueScale::hueAt(double x) const {
  const double h = std::fmod((x * perColumn + offset) * 360.0 + 270.0, 360.0);
  return h < 0.0 ? h + 360.0 : h;
}

HueScale hueScale(double lowest, double highest, double nyquist, int32_t columns) {
  const double span = std::log(nyquist / 10.0);
  HueScale scale;
  if (!(std::fabs(span) > 0.0) || !std::isfinite(span)) return scale;
  scale.offset = std::log(lowest / 10.0) / span;
  scale.perColumn = std::log(highest / lowest) / (double(std::max(1, columns)) * span);
  return scale;
}

int32_t labelRow(int32_t j, int32_t n, int32_t h) {
  const int32_t y = std::max(2, j * (h - 1) / std::max(1, n - 1) - 4);
  return y >= h - 9 ? h - 9 : y;
}

}  // namespace analyser
