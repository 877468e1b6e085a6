/*
 * Draws the graph's parts into a software bitmap, nearly all of them as thick lines. The rounded
 * box and the bar that fills it share one corner formula and the same snapping to pixel centres,
 * so they line up. The frequency grid is split in two: a walk works out lines and labels and
 * reports them to a sink, and a sink defined here draws them. The background fade is written
 * before the walk, because it overwrites whole pixels.
 */
#include "ui/framework/GraphPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"

namespace {

// Colours are packed with red in the lowest byte, then green, then blue.
constexpr int32_t kAccentRed = kGraphAccentColour & 255;
constexpr int32_t kAccentGreen = (kGraphAccentColour >> 8) & 255;
constexpr int32_t kAccentBlue = (kGraphAccentColour >> 16) & 255;
constexpr uint32_t kWhite = 0xFFFFFF;

inline int32_t redOf(int32_t colour) { return colour & 255; }
inline int32_t greenOf(int32_t colour) { return (colour >> 8) & 255; }
inline int32_t blueOf(int32_t colour) { return (colour >> 16) & 255; }

bool positiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

// How far a row's ends move inwards to follow a quarter circle of radius r. Row 0 and row height
// give r, rows r and height - r give 0, and the rows between them are straight. The floor of 0
// under the root keeps rows outside the box from producing NaN.
float roundedCornerInset(int32_t row, int32_t height) {
  const double r = kRoundedCornerRadius;
  if (row <= kRoundedCornerRadius) {
    const double d = r - row;
    return static_cast<float>(r - std::sqrt(std::max(0.0, r * r - d * d)));
  }
  if (height - row <= kRoundedCornerRadius) {
    const double d = double(row) - height + r;
    return static_cast<float>(r - std::sqrt(std::max(0.0, r * r - d * d)));
  }
  return 0.0f;
}

GridShade gridShade(uint32_t displayFlags) {
  static constexpr GridShade kShades[4] = {{0, 0.0f}, {48, 1.0f}, {64, 1.0f}, {96, 1.0f}};
  // The mask keeps the index within the four shades. Shade 0 has opacity 0, so its grid lines
  // leave no trace.
  return kShades[(displayFlags >> kDisplayBackgroundShift) & 3];
}

int32_t backgroundFadeLevel(int32_t fade) {
  static constexpr int32_t kLevels[4] = {0, 25, 58, 70};
  return fade >= 0 && fade <= 3 ? kLevels[fade] : 0;
}

void CDIB::drawRoundedBox(float opacity, float centreX, float centreY, int32_t colour, int32_t halfWidth,
                          int32_t height) {
  if (pixels() == nullptr || !std::isfinite(centreX) || !std::isfinite(centreY)) return;
  // Snaps to the middle of a pixel so that one-pixel lines stay sharp: 100.7 becomes 100.5. With a
  // centreY of 50.2 and a height of 18, the top is 50.5 - 9 = 41.5.
  const float cx = std::trunc(centreX) + 0.5f;
  const float top = std::trunc(centreY) + 0.5f - float(height / 2);
  const float left = cx - float(halfWidth), right = cx + float(halfWidth);
  // The inside is a dark tint of the colour; the outline is grey.
  const int32_t r = int32_t(redOf(colour) * 0.075), g = int32_t(greenOf(colour) * 0.075),
                b = int32_t(blueOf(colour) * 0.075);
  float previousX0 = 0.0f, previousX1 = 0.0f;
  // Both end rows are included, so a height of 18 draws 19 rows. The first and last are outline,
  // those between are tinted.
  for (int32_t i = 0; i <= height; ++i) {
    const float u = roundedCornerInset(i, height);
    const float y = top + float(i), x0 = left + u, x1 = right - u;
    if (i >= 1 && i <= height - 1)
      drawThickLine(x0, y, x1, y, 1.0f, r, g, b, opacity);
    else
      drawThickLine(x0, y, x1, y, 1.0f, kOutlineGrey, kOutlineGrey, kOutlineGrey, opacity);
    if (i >= 1) {
      // Joins this row's ends to those of the row above. Near the corners the ends shift sideways
      // from row to row, and single end dots would leave gaps in the curve. Drawn after the row's
      // fill, so the outline lies on top.
      drawThickLine(previousX0, y - 1.0f, x0, y, 1.0f, kOutlineGrey, kOutlineGrey, kOutlineGrey, opacity);
      drawThickLine(previousX1, y - 1.0f, x1, y, 1.0f, kOutlineGrey, kOutlineGrey, kOutlineGrey, opacity);
    }
    previousX0 = x0, previousX1 = x1;
  }
}

// Uses the geometry of drawRoundedBox, so with the same centre and size it fills that box's
// inside. xLimit is a position in the bitmap, while rowLimit counts rows from the top: a limit of
// 9 in a box 18 high fills rows 1 to 8.
void CDIB::fillRoundedBar(float opacity, float centreX, float centreY, int32_t colour, float xLimit,
                          float rowLimit, int32_t halfWidth, int32_t height) {
  if (pixels() == nullptr || !std::isfinite(centreX) || !std::isfinite(centreY)) return;
  const float cx = std::trunc(centreX) + 0.5f;
  const float top = std::trunc(centreY) + 0.5f - float(height / 2);
  const float left = cx - float(halfWidth), right = cx + float(halfWidth);
  for (int32_t i = 0; i <= height && float(i) < rowLimit; ++i) {
    if (i < 1 || i > height - 1) continue;  // the first and last rows are the outline's
    const float u = roundedCornerInset(i, height);
    // The half pixel at the start keeps the fill off the left outline. The right end is the box's
    // edge or the limit, whichever comes first.
    const float x0 = left + u + 0.5f, x1 = std::min(right - u, xLimit);
    // A limit at or left of the row's start fills nothing (the line would otherwise run backwards).
    if (!(x1 > x0)) continue;
    drawThickLine(x0, top + float(i), x1, top + float(i), 1.0f, redOf(colour), greenOf(colour),
                  blueOf(colour), opacity);
  }
}

void CDIB::drawZoomBar(double low, double high, double maximum, int32_t width, int32_t /*height*/,
                       uint32_t displayFlags, bool wideMargin) {
  if (pixels() == nullptr) return;
  // The positions are logarithms of the range over ten hertz: without a positive, finite, non-empty range
  // there is nothing to show (and the decade walk would never end).
  if (!positiveFinite(low) || !positiveFinite(high) || !positiveFinite(maximum) || !(high > low) ||
      !(maximum > 10.0))
    return;
  // Clears the whole bitmap, alpha included, using its own height because the height parameter is
  // not used.
  std::memset(pixels(), 0, std::size_t(stride()) * this->height());

  const double logSpan = std::log(maximum / 10.0);
  const GridShade shade = gridShade(displayFlags);
  // Ticks stand at 1 to 9 times each power of ten up to the maximum. With a maximum of 10000 and a
  // width of 300, 100 Hz lies at log(10) / log(1000) = 1/3 of the width, so x = 100.
  for (double decade = 10.0; decade <= maximum; decade *= 10.0) {
    for (int m = 1; m <= 9; ++m) {
      const double f = decade * m;
      if (f > maximum) break;
      const float x = static_cast<float>(width * std::log(f / 10.0) / logSpan);
      drawThickLine(x, 0.0f, x, 18.0f, 0.5f, shade.grey, shade.grey, shade.grey, shade.opacity);
    }
  }

  const double t = wideMargin ? 2.0 : 1.0;
  // The handles travel over less than the full width, so that they stay inside the frame at both
  // ends of the range. At a width of 300 and t = 1, low = 10 puts xl at 6.5, and high = maximum
  // puts xr at 281 + 5.5 - 1 = 285.5.
  const double span = width - 8 - 11;
  const float xl = static_cast<float>(std::floor(std::log(low / 10.0) / logSpan * span) + 6.5);
  const float xr = static_cast<float>(std::floor(std::log(high / 10.0) / logSpan * span) + 5.5 - t);
  const float w = float(width), tf = float(t);
  const int32_t grey = kOutlineGrey;
  drawThickLine(1.0f, 0.5f, w - tf, 0.5f, 1.0f, grey, grey, grey, 1.0f);
  drawThickLine(1.0f, 18.5f, w - tf, 18.5f, 1.0f, grey, grey, grey, 1.0f);
  drawThickLine(1.5f, 0.5f, 1.5f, 18.5f, 1.0f, grey, grey, grey, 1.0f);
  drawThickLine(w - 0.5f - tf, 0.5f, w - 0.51f - tf, 18.5f, 1.0f, grey, grey, grey, 1.0f);

  // The low handle points right (apex at xl + 8), the high handle left (apex at xr).
  for (int k = 0; k <= 8; ++k) {
    // Each triangle is built from nine upright strokes. The low handle shrinks from 5.5..13.5 at k
    // = 0 to the point 9.5 at k = 8, while the high handle grows the other way.
    const float kf = float(k), half = kf * 0.5f;
    drawThickLine(xl + kf, 5.5f + half, xl + kf, 13.5f - half, 1.0f, kAccentRed, kAccentGreen, kAccentBlue,
                  1.0f);
    drawThickLine(xr + kf, 9.5f - half, xr + kf, 9.5f + half, 1.0f, kAccentRed, kAccentGreen, kAccentBlue,
                  1.0f);
  }
  // A line nine pixels thick joins the two handles and shows the selected range.
  drawThickLine(xl + 7.5f, 9.5f, xr + 0.5f, 9.5f, 9.0f, kAccentRed, kAccentGreen, kAccentBlue, 1.0f);
}

void CDIB::drawHandleDisc(double x, double y, double radius, float red, float green, float blue,
                          float opacity, float ringGrey) {
  if (pixels() == nullptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) return;
  // Limits a channel to 0..255 before the cast and turns a value that is not finite into 0, since
  // converting it would be undefined.
  const auto channel = [](float v) { return std::isfinite(v) ? int32_t(std::clamp(v, 0.0f, 255.0f)) : 0; };
  const int32_t r = channel(red), g = channel(green), b = channel(blue), grey = channel(ringGrey);
  // Fills the disc with rows mirrored above and below the centre. With radius 5, row 3 has a half
  // width of sqrt(25 - 9) = 4. Because j stays below the radius, the root is never of a negative
  // number.
  for (int64_t j = 0; double(j) < radius; ++j) {
    const double half = std::sqrt(radius * radius - double(j) * double(j));
    const float left = float(x - half), right = float(x + half);
    drawThickLine(left, float(y + j), right, float(y + j), 1.0f, r, g, b, opacity);
    drawThickLine(left, float(y - j), right, float(y - j), 1.0f, r, g, b, opacity);
  }
  const float ringWidth = float((radius - 2.0) / 2.0);
  // The ring begins straight below the centre. Sixteen steps of pi / 32 cover a quarter turn, and
  // mirroring each segment into the other quadrants closes the circle with 64 segments.
  double ps = 0.0, pc = radius;
  for (int i = 1; i <= 16; ++i) {
    const double angle = i * M_PI / 32.0;
    const double s = std::sin(angle) * radius, c = std::cos(angle) * radius;
    drawThickLine(float(x + ps), float(y + pc), float(x + s), float(y + c), ringWidth, grey, grey, grey,
                  opacity);
    drawThickLine(float(x - ps), float(y - pc), float(x - s), float(y - c), ringWidth, grey, grey, grey,
                  opacity);
    drawThickLine(float(x + ps), float(y - pc), float(x + s), float(y - c), ringWidth, grey, grey, grey,
                  opacity);
    drawThickLine(float(x - ps), float(y + pc), float(x - s), float(y + c), ringWidth, grey, grey, grey,
                  opacity);
    ps = s, pc = c;
  }
}

void CDIB::drawValueLabel(float opacity, float x, float y, const char* text, const BitmapFont& font,
                          int32_t boxColour, int32_t halfWidth, bool withBox) {
  if (pixels() == nullptr || text == nullptr || !std::isfinite(x) || !std::isfinite(y)) return;
  if (withBox) drawRoundedBox(opacity, x, y, boxColour, halfWidth, 18);
  // Labels are short readouts; a longer text is cut rather than read past a fixed buffer.
  char first[32];
  std::snprintf(first, sizeof first, "%s", text);
  // Measured while the text is still whole, so that number and unit are centred together as one
  // label.
  const int32_t w = font.getStringWidth(first);
  const int32_t left = static_cast<int32_t>(x - float(w) * 0.5f);
  const int32_t top = static_cast<int32_t>(y) - 4;
  // Only the first space splits the text: "1.2 kHz" gives a white "1.2" and an accent-coloured
  // "kHz". Both parts point into the same buffer.
  char* space = std::strchr(first, ' ');
  const char* second = nullptr;
  if (space != nullptr) {
    *space = '\0';
    second = space + 1;
  }
  font.drawString(*this, left, top, first, kWhite, opacity);
  if (second != nullptr)
    font.drawString(*this, left + font.getStringWidth(first) + font.getStringWidth(" "), top, second,
                    uint32_t(kGraphAccentColour), opacity);
}

// Reports lines and labels to the sink from low to high frequency and draws nothing itself.
// Returns false, with the sink untouched, when the range is unusable; without a font it reports
// lines but no labels.
bool walkFrequencyGrid(const BitmapFont* font, float low, float high, float maximum, int32_t width,
                       uint32_t displayFlags, FrequencyGridSink& sink) {
  if (!positiveFinite(low) || !positiveFinite(high) || !positiveFinite(maximum) || !(high > low))
    return false;
  const float ratio = high / low;
  const float logRatio = std::log(ratio);
  // Two different limits can still round to a ratio of 1, and a huge range can overflow to
  // infinity. Either would spoil the division by logRatio in xOf.
  if (!std::isfinite(logRatio) || !(logRatio > 0.0f)) return false;
  // The narrower the visible range, the finer the grid. With a maximum of 20000, sub-lines appear
  // below a ratio of 2000 / 32 = 62.5, and the finest set below 2000 / 256, about 7.8.
  const bool dense = maximum / 10.0f > 32.0f * ratio;
  const bool veryDense = maximum / 10.0f > 256.0f * ratio;
  const auto xOf = [&](float f) { return std::log(f / low) * float(width) / logRatio; };

  int32_t previousEnd = -100;
  char text[32];
  const auto place = [&](float f) {
    if (font == nullptr) return;
    const int32_t w = font->getStringWidth(text);
    int32_t left = static_cast<int32_t>(xOf(f) - float((w - 1) / 2));
    // Keeps labels at least 2 pixels from the left edge and 4 from the right. The overlap test
    // comes after these shifts, since a label pushed left may now run into the one before it.
    left = std::max(left, 2);
    if (left + w >= width - 4) left = width - w - 4;
    if (left <= previousEnd) return;  // it would run into the label before it
    sink.label(text, left, w);
    // A label at 10 that is 20 wide sets this to 31, so the next may start at 32 at the earliest.
    // Whichever label is placed first wins the space.
    previousEnd = left + w + 1;
  };
  const bool labels125 = (displayFlags & kDisplayFrequencyLabels125) != 0;
  const int subFirst = veryDense ? 1 : 2, subStep = veryDense ? 1 : 2;

  // The first run starts at 0 and so needs ten steps of 10 to reach 100. Later runs start at a
  // power of ten and need nine.
  float f0 = 0.0f, step = 10.0f;
  int count = 10;
  while (f0 <= high) {
    // A step that begins left of the range is still walked when it reaches into it, because its
    // sub-lines may be visible. Its main line then gets a negative x: with low = 25, the line for
    // 20 is such a case.
    if (f0 + step >= low) {
      if (f0 > 0.0f) sink.line(xOf(f0), false);
      if (dense)
        for (int k = subFirst; k <= 9; k += subStep) {
          const float f = f0 + float(k) * step * 0.1f;
          if (f <= high && f > 0.0f) sink.line(xOf(f), true);
        }
      // From 10 upwards the leading digit is 10 - count. Counts 9, 8 and 5 therefore label 1, 2
      // and 5, while the other choice labels 1, 2, 4, 6 and 8.
      const bool labelled =
          dense || (labels125 ? (count == 9 || count == 8 || count == 5) : (count % 2 == 0 || count == 9));
      if (labelled && f0 >= low) {
        if (f0 < 1000.0f)
          std::snprintf(text, sizeof text, "%.0f", f0);
        else
          std::snprintf(text, sizeof text, "%.0fk", f0 / 1000.0f);
        place(f0);
      }
      // The finest grid tries a label at every tenth of the step, the coarser dense one only at
      // the sixth: 160 between 100 and 200.
      if (dense)
        for (int k = veryDense ? 1 : 6; k <= (veryDense ? 9 : 6); ++k) {
          const float f = f0 + float(k) * step * 0.1f;
          // Sub-labels left of the visible range would be pulled to the left edge and crowd out the
          // labels that belong there.
          if (f > high || f < low) continue;
          if (f < 1000.0f)
            std::snprintf(text, sizeof text, "%.0f", f);
          else
            std::snprintf(text, sizeof text, "%.1fk", f / 1000.0f);
          place(f);
        }
    }
    // At the end of a run the step grows tenfold: after 90 + 10 = 100 the walk goes on to 200, 300
    // and so on up to 1000.
    f0 += step;
    if (--count == 0) {
      count = 9;
      step *= 10.0f;
    }
  }
  return true;
}

namespace {

// Draws what the walk reports. It keeps a reference to the bitmap and the font pointer, so both
// must outlive it. The font may be null, because the walk reports no labels without one.
class DrawingGridSink : public FrequencyGridSink {
 public:
  DrawingGridSink(CDIB& bitmap, const BitmapFont* font, int32_t height, GridShade shade)
      : bitmap_(bitmap), font_(font), height_(height), shade_(shade) {}
  void line(float x, bool subLine) override {
    // Sub-lines get half the opacity of the main lines, so the decades stand out.
    const float opacity = subLine ? shade_.opacity * 0.5f : shade_.opacity;
    bitmap_.drawThickLine(x, 0.0f, x, float(height_ - 1), 0.5f, shade_.grey, shade_.grey, shade_.grey,
                          opacity);
  }
  void label(const char* text, int32_t left, int32_t /*textWidth*/) override {
    int32_t x = left;
    // drawChar returns how far to move on, which places each character right after the one before.
    for (const char* p = text; *p != '\0'; ++p)
      x += font_->drawChar(bitmap_, x, height_ - 11, *p, kWhite, 1.0f);
  }

 private:
  CDIB& bitmap_;
  const BitmapFont* font_;
  int32_t height_;
  GridShade shade_;
};

}  // namespace

void drawFrequencyGrid(CDIB* bitmap, const BitmapFont* font, float low, float high, float maximum,
                       int32_t width, int32_t height, uint32_t displayFlags, int32_t fade) {
  if (bitmap == nullptr || bitmap->pixels() == nullptr) return;
  // A fade outside 0 to 3 leaves the existing background as it is, while fade 0 clears the covered
  // rows to zero.
  if (fade >= 0 && fade <= 3 && height > 0) {
    // A vertical fade of the upper half towards the peak level at the top; every byte, alpha too.
    const int32_t peak = backgroundFadeLevel(fade);
    const int32_t rows = std::min(height, bitmap->height());
    // Row and byte counts are limited to the bitmap's real size, so larger dimensions cannot write
    // past it.
    const std::size_t bytes = std::size_t(std::clamp(width, 0, bitmap->width())) * 4;
    for (int32_t i = 0; i < rows; ++i) {
      // Falls in a straight line from the peak at the top to 0 at the middle. With height 200 and
      // peak 70, row 0 gets 70, row 50 gets 100 * 70 / 200 = 35, and rows from 100 on get 0.
      const int32_t value = i < height / 2 ? (height - 2 * i) * peak / height : 0;
      std::memset(bitmap->pixelAt(0, i), value, bytes);
    }
  }
  DrawingGridSink sink(*bitmap, font, height, gridShade(displayFlags));
  // The result is not needed: with an unusable range the background simply stays without a grid.
  walkFrequencyGrid(font, low, high, maximum, width, displayFlags, sink);
}
