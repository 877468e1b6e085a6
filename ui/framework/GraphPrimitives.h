#pragma once
// Shared pieces of the graph views' drawing: the rounded shapes' corners, the grid colours and the walk of
// the logarithmic frequency grid. The shapes themselves are CDIB operations (CDIB.h).
#include <cstdint>

class BitmapFont;
class CDIB;

// Corner radius of the rounded boxes and bars.
inline constexpr int32_t kRoundedCornerRadius = 8;
// The grey of outlines and frames.
inline constexpr int32_t kOutlineGrey = 128;
// The accent colour of the zoom bar and of the second part of value labels (0x00BBGGRR).
inline constexpr int32_t kGraphAccentColour = 0xA68557;

// How far row `row` of a rounded shape `height` rows high (rows 0..height) is inset at each side.
float roundedCornerInset(int32_t row, int32_t height);

// The grid's grey level and opacity for the display flags' two-bit background field (bits 18-19).
struct GridShade {
  int32_t grey;
  float opacity;
};
GridShade gridShade(uint32_t displayFlags);
// Peak level of the background fade 0..3.
int32_t backgroundFadeLevel(int32_t fade);

// Display-flag bits read here.
inline constexpr uint32_t kDisplayFrequencyLabels125 = 1u
                                                       << 11;  // labels at 1, 2, 5 instead of 1, 2, 4, 6, 8
inline constexpr int32_t kDisplayBackgroundShift = 18;

// What the frequency grid draws, in drawing order: vertical lines at x (main decade steps or the finer
// sub-lines) and the labels that survive the overlap rule, with their left edge.
class FrequencyGridSink {
 public:
  virtual ~FrequencyGridSink() = default;
  virtual void line(float x, bool subLine) = 0;
  virtual void label(const char* text, int32_t left, int32_t textWidth) = 0;
};

// Walks the grid of the visible range low..high (the maximum frequency decides how dense it is) over
// `width` pixels; labels are measured in `font` (none without one). False, with nothing reported, for a
// range that is not finite, not positive or empty.
bool walkFrequencyGrid(const BitmapFont* font, float low, float high, float maximum, int32_t width,
                       uint32_t displayFlags, FrequencyGridSink& sink);

// Fades the bitmap's upper half (fade 0..3; -1 leaves it alone) and draws the grid lines and labels over
// it. No grid is drawn for a range walkFrequencyGrid refuses.
void drawFrequencyGrid(CDIB* bitmap, const BitmapFont* font, float low, float high, float maximum,
                       int32_t width, int32_t height, uint32_t displayFlags, int32_t fade);
