#include "ui/views/GraphEditRules.h"

#include <algorithm>
#include <cmath>

#include "core/Parameters.h"

namespace grapheditrules {

namespace {

constexpr int32_t kPeak = 1, kHighPass = 2, kLowShelf = 3, kHighShelf = 4, kLowPass = 5, kNotch = 6;

}  // namespace

NewBandShape newBandShape(double frequency, double gain, double range, int32_t newBandTypes,
                          bool qFollowsZoom, const ZoomRange& zoom, double maximum) {
  NewBandShape shape{kPeak, 0.707f};
  if ((newBandTypes & kNewBandsByFreq) != 0) {
    if (frequency < 20.0)
      shape.type = kHighPass;
    else if (frequency < 100.0)
      shape.type = kLowShelf;
    else if (frequency > 10000.0)
      shape.type = kLowPass;
    else if (frequency > 4000.0)
      shape.type = kHighShelf;
  }
  if ((newBandTypes & kNewBandsByGain) != 0) {
    if (gain < -0.9 * range)
      shape.type = kNotch;
    else if (gain < -0.5 * range || gain > 0.5 * range)
      shape.q = 1.2f;
  }
  if (qFollowsZoom && (shape.type == kPeak || shape.type == kNotch) && maximum > 20.0 && zoom.low > 0.0) {
    const double narrowing = 1.0 - std::log(0.5 * zoom.high / zoom.low) / std::log(maximum / 20.0);
    const double q = double(shape.q) * std::pow(20.0 / double(shape.q), narrowing);
    if (std::isfinite(q)) shape.q = float(q);
  }
  return shape;
}

DragFields dragFields(int32_t type, bool alternate, bool filterDragsQ) {
  switch (type) {
    case kLowShelf:
    case kHighShelf:
      return alternate ? DragFields{kBandShift, kBandQ, true} : DragFields{kBandFrequency, kBandGain, false};
    case kNotch:
      return alternate ? DragFields{kBandQ, kBandQ, true} : DragFields{kBandFrequency, kBandQ, false};
    case kHighPass:
    case kLowPass: {
      const int32_t horizontal = alternate ? kBandQ : kBandFrequency;
      // With "Filter Drags" Q the vertical choice runs on the inverted flag.
      if (filterDragsQ) alternate = !alternate;
      return {horizontal, alternate ? kBandQ : kBandSlope, alternate};
    }
    default:
      return alternate ? DragFields{kBandQ, kBandQ, true} : DragFields{kBandFrequency, kBandGain, false};
  }
}

bool hasFollowingGain(int32_t type) { return type != kHighPass && type != kLowPass && type != kNotch; }

float gainScaleOf(float draggedGain, const float* gains, int32_t count) {
  float scale = 1.0f;
  if (!(std::isfinite(draggedGain) && draggedGain != 0.0f) || gains == nullptr) return scale;
  for (int32_t i = 0; i < count; ++i) {
    const float g = gains[i];
    if (std::isfinite(g) && std::fabs(g * scale) > std::fabs(draggedGain)) scale = std::fabs(draggedGain / g);
  }
  return scale;
}

}  // namespace grapheditrules
