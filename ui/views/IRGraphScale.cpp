#include "ui/views/IRGraphScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int32_t irPlotHeightOf(int32_t viewHeight) { return std::max(1, viewHeight - kIRZoomBarHeight); }

int32_t irTrackOf(int32_t plotWidth) { return std::max(1, plotWidth - kIRZoomBarHeight); }

IRSampleRange irColumnSamples(int32_t column, int32_t plotWidth, IRZoom zoom, int32_t length) {
  if (length <= 0 || plotWidth <= 0) return {};
  const double f = double(length) * zoom.start;
  const double g = (zoom.end - zoom.start) * double(length) / double(plotWidth);
  const auto evenSample = [length](double at) {
    if (!std::isfinite(at)) return int32_t(0);
    return int32_t(2.0 * std::floor(std::clamp(at, 0.0, double(length)) / 2.0));
  };
  return {evenSample(column * g + f), evenSample((column + 1) * g + f)};
}

namespace {

// Keeps the value of larger magnitude, the earlier one on a tie; anything not finite wins for good.
inline bool replaces(double candidate, double best) {
  return !std::isfinite(candidate) || std::fabs(candidate) > std::fabs(best);
}

}  // namespace

double irLargestPair(const double* r, int32_t length, IRSampleRange range) {
  if (r == nullptr || range.first < 0 || range.first >= length) return 0.0;
  const int32_t end = std::min(std::max(range.end, range.first + 1), length);
  double best = 0.0;
  for (int32_t k = range.first; k < end; k += 2) {
    const double sum = r[k] + (k + 1 < length ? r[k + 1] : 0.0);
    if (k == range.first || replaces(sum, best)) best = sum;
    if (!std::isfinite(best)) break;
  }
  return best;
}

double irLargestSample(const double* w, int32_t length, IRSampleRange range) {
  if (w == nullptr || range.first < 0 || range.first >= length) return 0.0;
  const int32_t end = std::min(std::max(range.end, range.first + 1), length);
  double best = w[range.first];
  for (int32_t k = range.first + 1; k < end && std::isfinite(best); ++k)
    if (replaces(w[k], best)) best = w[k];
  return best;
}

double irRowOfValue(double v, bool logScale, double dbRange, int32_t plotHeight) {
  if (!logScale) return (1.0 - v) * plotHeight / 2.0;
  if (std::isnan(v)) return v;
  const double floor = std::pow(10.0, -dbRange / 20.0);
  return -20.0 * std::log10(std::max(floor, std::fabs(v))) * plotHeight / dbRange;
}

int32_t irGridRowY(int32_t i, int32_t plotHeight) { return i * (plotHeight - 1) / (kIRGridRows - 1); }

void irGridLabel(char* out, std::size_t size, int32_t i, bool logScale, double dbRange) {
  if (logScale) {
    std::snprintf(out, size, "%2.0fdB", i * dbRange / (kIRGridRows - 1));
    return;
  }
  const double b = 2.0 * i / (kIRGridRows - 1) - 1.0;
  if (b == 0.0)
    std::snprintf(out, size, "-inf");
  else
    std::snprintf(out, size, "%2.0fdB", 20.0 * std::log10(std::fabs(b)));
}

int32_t irGridLabelTop(int32_t rowY, int32_t plotHeight) {
  const int32_t top = std::max(2, rowY - 4);
  return top >= plotHeight - 9 ? plotHeight - 9 : top;
}

double irHandleCentre(double at, int32_t track) { return std::floor(track * at) + 9.5; }

IRDragMode irZoomBarHit(double x, IRZoom zoom, int32_t track) {
  const double a = irHandleCentre(zoom.start, track);
  const double b = irHandleCentre(zoom.end, track);
  if (std::fabs(x - a) < 16.0) return kIRDragStart;
  if (std::fabs(x - b) < 16.0) return kIRDragEnd;
  if (a < x && x < b) return kIRDragBar;
  return kIRDragNone;
}

IRZoom irDragZoom(IRDragMode mode, double x, IRZoom zoom, int32_t track) {
  const double p = (x - 9.5) / std::max(1, track);
  if (!std::isfinite(p)) return zoom;
  switch (mode) {
    case kIRDragStart:
      zoom.start = std::min(p, zoom.end - kIRMinimumZoom);
      break;
    case kIRDragEnd:
      zoom.end = std::max(p, zoom.start + kIRMinimumZoom);
      break;
    case kIRDragBar: {
      const double c = (zoom.end - zoom.start) / 2.0;
      const double centre = std::max(c, std::min(p, 1.0 - c));
      zoom.start = centre - c;
      zoom.end = centre + c;
      break;
    }
    case kIRDragNone:
      return zoom;
  }
  zoom.start = std::max(0.0, zoom.start);
  zoom.end = std::min(1.0, zoom.end);
  return zoom;
}
