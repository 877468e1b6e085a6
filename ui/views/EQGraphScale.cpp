#include "ui/views/EQGraphScale.h"

#include <algorithm>
#include <cmath>

int32_t plotHeightOf(int32_t viewHeight, bool scrollbar) {
  return std::max(1, scrollbar ? viewHeight - kZoomBarHeight : viewHeight);
}

int32_t plotWidthOf(int32_t viewWidth) { return std::max(1, viewWidth); }

double columnOfFrequency(double f, const ZoomRange& zoom, int32_t width) {
  return width * std::log(f / zoom.low) / std::log(zoom.high / zoom.low);
}

double frequencyOfColumn(double x, const ZoomRange& zoom, int32_t width) {
  return zoom.low * std::exp(std::log(zoom.high / zoom.low) * x / width);
}

double rowOfLevel(double dB, double range, int32_t height) { return (0.5 - dB / (2.0 * range)) * height; }

double levelOfRow(double y, double range, int32_t height) { return (1.0 - 2.0 * y / height) * range; }

namespace {

double zoomBarSpan(int32_t width) { return std::max(1.0, double(width) - 2.0 * kZoomBarMargin); }

// The scale's logarithm of the whole range, in single precision as the bar draws it.
double zoomBarLogSpan(double maximum) { return double(std::log(float(maximum / kGraphLowestFrequency))); }

}  // namespace

double zoomBarXOfFrequency(double f, double maximum, int32_t width) {
  return std::floor(std::log(f / kGraphLowestFrequency) / zoomBarLogSpan(maximum) * zoomBarSpan(width)) +
         kZoomBarMargin;
}

double frequencyOfZoomBarX(double x, double maximum, int32_t width) {
  return kGraphLowestFrequency *
         std::exp(zoomBarLogSpan(maximum) * (x - kZoomBarMargin) / zoomBarSpan(width));
}

ZoomRange limitZoom(ZoomRange zoom, double maximum) {
  // A range that is not a number starts again from the whole range.
  if (!std::isfinite(zoom.low) || !std::isfinite(zoom.high)) zoom = {kGraphLowestFrequency, maximum};
  zoom.low = std::max(zoom.low, kGraphLowestFrequency);
  zoom.high = std::min(zoom.high, maximum);
  if (zoom.low > zoom.high * 0.5) {
    zoom.low = zoom.high * 0.5;
    // Pinned at the bottom with less than an octave left: the lowest octave.
    if (zoom.low < kGraphLowestFrequency) zoom = {kGraphLowestFrequency, 2.0 * kGraphLowestFrequency};
  }
  if (zoom.high < 2.0 * zoom.low) zoom.high = 2.0 * zoom.low;
  return zoom;
}

ZoomRange rangeAroundCentre(double centre, double halfSpan, double maximum) {
  if (centre * halfSpan > maximum) centre = maximum / halfSpan;
  if (centre < kGraphLowestFrequency * halfSpan) centre = kGraphLowestFrequency * halfSpan;
  return limitZoom({centre / halfSpan, centre * halfSpan}, maximum);
}

ZoomRange panZoom(const ZoomRange& zoom, double factor, double maximum) {
  const double h = std::sqrt(zoom.high / zoom.low);
  const double c = std::sqrt(zoom.low * zoom.high) * factor;
  return rangeAroundCentre(c, h, maximum);
}

ZoomRange zoomAbout(const ZoomRange& zoom, double anchor, double distance, double maximum) {
  const double h = std::sqrt(zoom.high / zoom.low);
  double c = std::sqrt(zoom.low * zoom.high);
  const double m = std::clamp(anchor, kGraphLowestFrequency, maximum);
  c = std::exp(std::log(c) + (std::log(m) - std::log(c)) * 0.1 * std::fabs(distance));
  c = std::clamp(c, kGraphLowestFrequency, maximum);
  return rangeAroundCentre(c, std::pow(h, 1.0 - 0.1 * distance), maximum);
}

float roundUpToSixDb(float x) {
  if (!std::isfinite(x)) return 3.0f;
  const float y = std::floor(std::fabs(x) + 0.9f);
  if (y <= 6.0f) return y <= 3.0f ? 3.0f : 6.0f;
  // The first multiple of 6 that is not below y (y is a whole number).
  return 6.0f * std::ceil(y / 6.0f);
}

float autoRangeOf(float fixedRange, float scale, const RangeBand* bands, int32_t count) {
  float r = fixedRange;
  const float s = std::fabs(scale);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t type = bands[i].type;
    if (type == 6) continue;
    const float w = type == 2 || type == 5 ? 0.0f : std::fabs(bands[i].gain) * s;
    if (w > r) r = roundUpToSixDb(w);
  }
  return r;
}

int32_t zoomBarGrabOf(double x, double xl, double xh) {
  if (std::fabs(x - xl) < 16.0) return kZoomBarGrabLow;
  if (std::fabs(x - xh) < 16.0) return kZoomBarGrabHigh;
  if (xl < x && x < xh) return kZoomBarGrabBar;
  return kZoomBarGrabNone;
}

ZoomRange zoomBarDragTo(int32_t grab, const ZoomRange& zoom, double e, double maximum) {
  ZoomRange next = zoom;
  if (!std::isfinite(e)) return next;
  switch (grab) {
    case kZoomBarGrabLow:
      next.low = std::min(e, zoom.high * 0.5);
      break;
    case kZoomBarGrabHigh:
      next.high = std::max(e, 2.0 * zoom.low);
      break;
    case kZoomBarGrabBar: {
      const double h = std::sqrt(zoom.high / zoom.low);
      if (e * h > maximum) e = maximum / h;
      if (e < kGraphLowestFrequency * h) e = kGraphLowestFrequency * h;
      next = {e / h, e * h};
      break;
    }
    default:
      break;
  }
  return next;
}
