#pragma once
// The arithmetic of editing bands on the response graph with the mouse, away from the view: what a click
// on empty plot adds, which two band fields a handle drag edits, and how far the other selected bands'
// gains may follow the dragged one.
//
// Pure; any thread.
#include <cstdint>

#include "ui/views/EQGraphScale.h"

namespace grapheditrules {

// "New Band Types": 0 Peaks, 1 By Freq, 2 By Gain, 3 Both.
inline constexpr int32_t kNewBandsByFreq = 1;
inline constexpr int32_t kNewBandsByGain = 2;

struct NewBandShape {
  int32_t type;  // the band parameter's numbering: 1 peak .. 6 notch
  float q;
};

// The type and Q of a band added at `frequency` Hz and `gain` dB on a plot of half range `range`.
// With `qFollowsZoom` a peak or notch is narrowed towards Q 20 as the zoom closes in: unchanged fully
// zoomed out (10 Hz..maximum), 20 at one octave.
NewBandShape newBandShape(double frequency, double gain, double range, int32_t newBandTypes,
                          bool qFollowsZoom, const ZoomRange& zoom, double maximum);

// The band fields (kBandGain .. kBandSlope) a handle drag edits horizontally and vertically, and the
// alternate flag as the drag keeps it (inverted for pass types when "Filter Drags" is Q).
struct DragFields {
  int32_t horizontal;
  int32_t vertical;
  bool alternate;
};
DragFields dragFields(int32_t type, bool alternate, bool filterDragsQ);

// Whether a band of this type has a gain the other selected bands' gains follow (not high-pass, low-pass
// or notch).
bool hasFollowingGain(int32_t type);

// The scale that keeps every other selected band's gain inside the dragged band's movement: 1, or
// |g0 / g| for the largest |g| above |g0| among `gains` (those of the selected bands with a following
// gain). Not-finite gains take no part.
float gainScaleOf(float draggedGain, const float* gains, int32_t count);

}  // namespace grapheditrules
