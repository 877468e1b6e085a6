#pragma once
// The response graph's arithmetic, away from the view: its frequency and level axes, the zoom bar's fixed
// scale, the zoom and pan steps with the limits every zoom change ends in, and the automatic level range.
// Pure functions; any thread.
#include <cstdint>

// The lowest frequency the graph ever shows.
inline constexpr double kGraphLowestFrequency = 10.0;
// Rows of the zoom bar below the plot, and the margin its scale keeps free at each end.
inline constexpr int32_t kZoomBarHeight = 19;
inline constexpr double kZoomBarMargin = 9.5;

// The visible frequency range in Hz.
struct ZoomRange {
  double low;
  double high;
  bool operator==(const ZoomRange&) const = default;
};

// The plot's height: the view's, less the zoom bar while it is shown; never below 1, so it can divide.
int32_t plotHeightOf(int32_t viewHeight, bool scrollbar);
// The plot's width: the view's, never below 1.
int32_t plotWidthOf(int32_t viewWidth);

// Frequency axis: column x of frequency f over a plot `width` wide, and back.
double columnOfFrequency(double f, const ZoomRange& zoom, int32_t width);
double frequencyOfColumn(double x, const ZoomRange& zoom, int32_t width);
// Level axis: row y of d dB with +range at the top and -range at the bottom, and back.
double rowOfLevel(double dB, double range, int32_t height);
double levelOfRow(double y, double range, int32_t height);

// The zoom bar's own scale over 10 Hz..maximum: 10 Hz sits 9.5 px from the left edge and the maximum 9.5
// px from the right edge (the span, width - 19, at least 1).
double zoomBarXOfFrequency(double f, double maximum, int32_t width);
double frequencyOfZoomBarX(double x, double maximum, int32_t width);

// The limits every zoom change ends in: 10 Hz <= low <= high / 2 and high <= maximum; when the halving
// would take low below 10 Hz (a span pinned at the bottom), 10..20 Hz.
ZoomRange limitZoom(ZoomRange zoom, double maximum);
// Centre c and half-span h of a range (geometric), and the range they make once c keeps the span inside
// 10 Hz..maximum; the result still goes through limitZoom.
ZoomRange rangeAroundCentre(double centre, double halfSpan, double maximum);
// A pan by `factor` of the centre (1 + or - 0.1 x distance), then the limits.
ZoomRange panZoom(const ZoomRange& zoom, double factor, double maximum);
// A zoom step about the anchor frequency m: the centre moves 0.1 x |distance| of the way to m (in
// logarithms, held to 10..maximum) and the half-span becomes h^(1 - 0.1 x distance); then the limits. A
// step in keeps m where it was on the plot.
ZoomRange zoomAbout(const ZoomRange& zoom, double anchor, double distance, double maximum);

// The level range in 6 dB steps that holds |x|: 3 for anything up to 3 dB, else the next multiple of 6
// not below floor(|x| + 0.9). A value that is not finite counts as 0.
float roundUpToSixDb(float x);

// One shown band as the automatic range sees it: its Type value (1 peak .. 6 notch) and its Gain value
// (-1..1, the fraction of the gain scale).
struct RangeBand {
  int32_t type;
  float gain;
};
// The half range that holds the fixed range and every shown band's gain at the scale's magnitude: notches
// count for nothing, nor do pass bands.
float autoRangeOf(float fixedRange, float scale, const RangeBand* bands, int32_t count);

// Zoom-bar drags. What a press in the bar grabs, from its x in the view and the bar positions xl, xh of
// zoom low and zoom high: 1 the low end (within 16 px of xl), 2 the high end (within 16 px of xh), 3 the
// bar between them, 0 nothing.
inline constexpr int32_t kZoomBarGrabNone = 0;
inline constexpr int32_t kZoomBarGrabLow = 1;
inline constexpr int32_t kZoomBarGrabHigh = 2;
inline constexpr int32_t kZoomBarGrabBar = 3;
int32_t zoomBarGrabOf(double x, double xl, double xh);
// A drag of that grab to the frequency e under the pointer on the bar's scale: the low end to e (at most
// high / 2), the high end to e (at least 2 x low), or the whole bar centred on e at the same ratio, the
// centre kept so the range stays inside 10 Hz..maximum. The caller applies the zoom limits after.
ZoomRange zoomBarDragTo(int32_t grab, const ZoomRange& zoom, double e, double maximum);
