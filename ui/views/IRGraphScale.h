#pragma once
// The impulse-response graph's arithmetic, apart from any drawing: which samples a column of the plot
// stands for and what it shows of them, the row of a level, the grid rows and their labels, and the zoom
// bar's hit-testing and drags. Pure functions, any thread.
#include <cstddef>
#include <cstdint>

// Rows of the zoom bar along the graph's bottom edge.
inline constexpr int32_t kIRZoomBarHeight = 19;
// Grid rows from the top edge to the bottom edge (the last one has no label).
inline constexpr int32_t kIRGridRows = 9;
// The narrowest zoom, as a fraction of the response.
inline constexpr double kIRMinimumZoom = 0.01;

// The shown part of the response as fractions of its length.
struct IRZoom {
  double start = 0.0;
  double end = 1.0;
  bool operator==(const IRZoom&) const = default;
};

// What a drag in the zoom bar moves.
enum IRDragMode : int32_t { kIRDragNone = 0, kIRDragStart = 1, kIRDragEnd = 2, kIRDragBar = 3 };

// The plot's height under a graph of that height, and the zoom bar's track under one of that width:
// never below 1, since both divide.
int32_t irPlotHeightOf(int32_t viewHeight);
int32_t irTrackOf(int32_t plotWidth);

// The samples [first, end) column `column` of `plotWidth` stands for, pairs aligned to even samples;
// `end` may equal `first` when a column holds less than a pair. Both lie within 0..length.
struct IRSampleRange {
  int32_t first = 0;
  int32_t end = 0;
};
IRSampleRange irColumnSamples(int32_t column, int32_t plotWidth, IRZoom zoom, int32_t length);

// Of the pair sums r[k] + r[k + 1] for k = first, first + 2, ... below end (k = first alone for a
// shorter range), the one of largest magnitude, sign kept; a pair cut by the end of the response counts
// its first sample alone. A sample that is not finite makes the answer not finite (the column draws
// nothing). 0 for a range outside the response.
double irLargestPair(const double* r, int32_t length, IRSampleRange range);
// The window sample of largest magnitude over first .. end - 1 (first alone for a shorter range), sign
// kept; not finite as above; 0 outside the response.
double irLargestSample(const double* w, int32_t length, IRSampleRange range);

// The row of a value: linear, (1 - v) x h / 2 (+1 at the top, -1 at the bottom); in dB, 0 dB at the top
// and -dbRange at the bottom, levels held at the floor 10^(-dbRange / 20).
double irRowOfValue(double v, bool logScale, double dbRange, int32_t plotHeight);

// Grid row i (0 .. 8) of a plot h rows high: i x (h - 1) / 8 in whole rows.
int32_t irGridRowY(int32_t i, int32_t plotHeight);
// Row i's label ("%2.0fdB" of i x dbRange / 8 in dB; linear: of 20 log10 |2i/8 - 1|, "-inf" where that
// is 0) into out.
void irGridLabel(char* out, std::size_t size, int32_t i, bool logScale, double dbRange);
// The label's top row: 4 above its grid row, at least 2, and never reaching the bottom 9 rows.
int32_t irGridLabelTop(int32_t rowY, int32_t plotHeight);

// The zoom bar: the centre of a handle at fraction `at` of the track, floor(t x at) + 9.5 pixels in.
double irHandleCentre(double at, int32_t track);
// What a left click at x picks: the start handle within 16 px of its centre, else the end handle, else
// the bar between them, else nothing.
IRDragMode irZoomBarHit(double x, IRZoom zoom, int32_t track);
// The zoom after the pointer moved to x in a drag of `mode`: a handle keeps 0.01 from the other, the bar
// keeps its width and centres on the pointer inside 0..1; the result lies within 0..1.
IRZoom irDragZoom(IRDragMode mode, double x, IRZoom zoom, int32_t track);
