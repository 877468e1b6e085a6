// The graph views' composite shapes: rounded boxes and bars, the zoom bar, the frequency grid with its
// labels, handle discs and value labels; and a canvas of every drawing primitive written as a PNG for a
// person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/GraphPrimitives.h"
#include "ui/framework/ResourceCache.h"

namespace {

void fill(CDIB& dib, uint8_t v) {
  for (int y = 0; y < dib.height(); ++y)
    for (int x = 0; x < dib.width(); ++x)
      for (int i = 0; i < 4; ++i) dib.pixelAt(x, y)[i] = v;
}

bool rowUntouched(const CDIB& dib, int y, uint8_t v = 0) {
  for (int x = 0; x < dib.width(); ++x)
    for (int i = 0; i < 3; ++i)
      if (dib.pixelAt(x, y)[i] != v) return false;
  return true;
}

const BitmapFont& smallFont() {
  static const BitmapFont font(getBitmap(101));
  return font;
}

struct Recorder : FrequencyGridSink {
  struct Label {
    std::string text;
    int left, width;
  };
  void line(float x, bool sub) override { (sub ? subLines : mainLines).push_back(x); }
  void label(const char* text, int32_t left, int32_t width) override {
    labels.push_back({text, left, width});
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const Label& l : labels) t.push_back(l.text);
    return t;
  }
  std::vector<float> mainLines, subLines;
  std::vector<Label> labels;
};

constexpr uint32_t kBackgroundMed = 2u << kDisplayBackgroundShift;

}  // namespace

TEST(GraphPrimitives, RoundedCornersInsetTheFirstAndLastEightRows) {
  const float expected18[19] = {8,
                                float(8 - std::sqrt(15.0)),
                                float(8 - std::sqrt(28.0)),
                                float(8 - std::sqrt(39.0)),
                                float(8 - std::sqrt(48.0)),
                                float(8 - std::sqrt(55.0)),
                                float(8 - std::sqrt(60.0)),
                                float(8 - std::sqrt(63.0)),
                                0,
                                0,
                                0};
  for (int i = 0; i <= 18; ++i) {
    const float mirror = i <= 10 ? expected18[i] : expected18[18 - i];
    EXPECT_FLOAT_EQ(roundedCornerInset(i, 18), mirror) << i;
  }
  EXPECT_EQ(roundedCornerInset(20, 40), 0.0f);
  EXPECT_EQ(roundedCornerInset(40, 40), 8.0f);
}

TEST(GraphPrimitives, RoundedBoxHasAGreyOutlineAroundADarkTint) {
  // Centre (40, 30), half width 20, height 18: x from 20.5 to 60.5, rows from y = 21.5 to 39.5.
  CDIB dib(80, 60, 0);
  dib.drawRoundedBox(1.0f, 40.7f, 30.2f, 0xFFFFFF, 20, 18);
  for (int x = 30; x <= 50; ++x) {
    EXPECT_EQ(dib.pixelAt(x, 21)[0], 128) << x;  // top row, inset 8
    EXPECT_EQ(dib.pixelAt(x, 39)[0], 128) << x;  // bottom row
  }
  for (int x = 21; x <= 59; ++x) EXPECT_EQ(dib.pixelAt(x, 30)[1], int(255 * 0.075)) << x;
  EXPECT_GT(dib.pixelAt(20, 30)[2], 60);  // the sides are grey
  EXPECT_GT(dib.pixelAt(60, 30)[2], 60);
  EXPECT_EQ(dib.pixelAt(20, 21)[0], 0);  // outside the corner
  for (int y : {19, 20, 41, 42}) EXPECT_TRUE(rowUntouched(dib, y)) << y;
  for (int y = 0; y < 60; ++y)
    for (int x : {18, 19, 62, 63}) ASSERT_EQ(dib.pixelAt(x, y)[0], 0) << x << "," << y;
  // The tint takes each channel of the colour: red 200 gives 15, blue 0 stays 0.
  CDIB red(80, 60, 0);
  red.drawRoundedBox(1.0f, 40, 30, 0x0000C8, 20, 18);
  EXPECT_EQ(red.pixelAt(40, 30)[2], 15);
  EXPECT_EQ(red.pixelAt(40, 30)[0], 0);
}

TEST(GraphPrimitives, RoundedBarFillsUpToItsLimits) {
  struct Case {
    const char* name;
    float xLimit, rowLimit;
    int firstRow, lastRow;  // pixel rows filled (top row 21 is the outline's, never filled)
    int lastColumn;         // the last column reached in row 23
  };
  const Case cases[] = {
      {"whole bar", 1000, 1000, 22, 38, 60},
      {"row limit 5 fills rows 1 to 4", 1000, 5, 22, 25, 60},
      {"x limit halfway", 40.0f, 1000, 22, 38, 39},
      {"x limit left of the shape", 10.0f, 1000, 0, -1, -1},
      {"row limit 1 fills nothing", 1000, 1, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB dib(80, 60, 0);
    dib.fillRoundedBar(1.0f, 40, 30, 0xFF0000, c.xLimit, c.rowLimit, 20, 18);
    for (int y = 0; y < 60; ++y) {
      const bool filled = y >= c.firstRow && y <= c.lastRow;
      EXPECT_EQ(!rowUntouched(dib, y), filled) << y;
    }
    if (c.lastColumn < 0) continue;
    EXPECT_GT(dib.pixelAt(c.lastColumn - 4, 23)[0], 0);
    EXPECT_EQ(dib.pixelAt(c.lastColumn + 1, 23)[0], 0);
    EXPECT_EQ(dib.pixelAt(30, 23)[0], 255);  // inside: the colour itself (blue), at full opacity
    EXPECT_EQ(dib.pixelAt(30, 23)[2], 0);
  }
}

TEST(GraphPrimitives, ZoomBarShowsDecadeTicksHandlesAndTheVisibleSpan) {
  const int width = 300;
  CDIB dib(width, 24, 0);
  fill(dib, 77);
  dib.drawZoomBar(100, 10000, 22050, width, 24, kBackgroundMed, false);
  for (int y = 19; y < 24; ++y) EXPECT_TRUE(rowUntouched(dib, y)) << y;  // cleared below the bar
  // Ticks at 10, 20, ..., 20000 in grid grey 64, width 0.5: seen in row 2, above the handles.
  const double logSpan = std::log(22050 / 10.0);
  std::vector<double> ticks;
  for (double decade = 10; decade <= 22050; decade *= 10)
    for (int m = 1; m <= 9 && decade * m <= 22050; ++m)
      ticks.push_back(width * std::log(decade * m / 10) / logSpan);
  for (int x = 2; x < width - 3; ++x) {
    // A tick 0.5 wide covers x - 0.25 to x + 0.25.
    bool tick = false;
    for (double t : ticks) tick = tick || (t + 0.25 > x && t - 0.25 < x + 1);
    const int v = dib.pixelAt(x, 2)[0];
    if (!tick) {
      EXPECT_EQ(v, 0) << x;
    }
    EXPECT_LE(v, 64) << x;
  }
  for (double t : ticks) {
    if (t > 2 && t < width - 3) {
      EXPECT_GT(dib.pixelAt(int(t), 2)[0], 0) << t;
    }
  }
  // Handles: xl = floor(ln(10) / ln(2205) * 281) + 6.5, xr = floor(ln(1000) / ln(2205) * 281) + 4.5.
  const double xl = std::floor(std::log(10.0) / logSpan * 281) + 6.5;
  const double xr = std::floor(std::log(1000.0) / logSpan * 281) + 4.5;
  const uint8_t* apexLow = dib.pixelAt(int(xl), 9);
  EXPECT_EQ(apexLow[0], 166);  // the accent's blue, green and red
  EXPECT_EQ(apexLow[1], 133);
  EXPECT_EQ(apexLow[2], 87);
  EXPECT_EQ(dib.pixelAt(int(xl), 4)[2], 0);  // the handle's base spans y 5.5 to 13.5
  EXPECT_EQ(dib.pixelAt(int(xl), 5)[2], (87 * 32768) >> 16);
  EXPECT_EQ(dib.pixelAt(int(xl), 6)[2], 87);
  const int middle = int((xl + xr) / 2);
  for (int y = 5; y <= 13; ++y) EXPECT_EQ(dib.pixelAt(middle, y)[2], 87) << y;  // the bar, 9 rows
  EXPECT_EQ(dib.pixelAt(int(xr) + 8, 6)[2], 87);                                // the high handle's base
  // The frame: grey 128 along the top and down the left side.
  EXPECT_EQ(dib.pixelAt(100, 0)[0], 128);
  EXPECT_EQ(dib.pixelAt(1, 10)[0], 128);

  // Ranges without a positive, finite, non-empty span leave the bitmap alone.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double refused[][3] = {{0, 1000, 22050},   {-5, 1000, 22050},  {100, 100, 22050},
                               {1000, 100, 22050}, {nan, 1000, 22050}, {100, inf, 22050},
                               {100, 1000, inf},   {100, 1000, 10},    {100, 1000, nan}};
  for (const auto& r : refused) {
    CDIB bar(width, 24, 0);
    fill(bar, 77);
    bar.drawZoomBar(r[0], r[1], r[2], width, 24, kBackgroundMed, true);
    EXPECT_TRUE(rowUntouched(bar, 10, 77)) << r[0] << " " << r[1] << " " << r[2];
  }
}

TEST(GraphPrimitives, FrequencyGridLabelsTheDecadeSteps) {
  ASSERT_GT(smallFont().getGlyphCount(), 0) << "skin 101 is missing";
  struct Case {
    const char* name;
    float low, high;
    uint32_t flags;
    std::vector<std::string> labels;  // on a grid wide enough for every label
    bool dense, veryDense;
  };
  const Case cases[] = {
      {"whole range, 1 2 4 6 8",
       10,
       22050,
       0,
       {"10", "20", "40", "60", "80", "100", "200", "400", "600", "800", "1k", "2k", "4k", "6k", "8k", "10k",
        "20k"},
       false,
       false},
      {"whole range, 1 2 5",
       10,
       22050,
       kDisplayFrequencyLabels125,
       {"10", "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"},
       false,
       false},
      {"one octave: every tenth of the decade",
       1000,
       2000,
       0,
       {"1k", "1.1k", "1.2k", "1.3k", "1.4k", "1.5k", "1.6k", "1.7k", "1.8k", "1.9k", "2k"},
       true,
       true},
      {"one decade: every step and its sixth tenth",
       100,
       1000,
       0,
       {"100", "160", "200", "260", "300", "360", "400", "460", "500", "560", "600", "660", "700", "760",
        "800", "860", "900", "960", "1k"},
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    const int width = 4000;
    ASSERT_TRUE(walkFrequencyGrid(&smallFont(), c.low, c.high, 22050, width, c.flags, r));
    EXPECT_EQ(r.texts(), c.labels);
    EXPECT_EQ(r.subLines.empty(), !c.dense);
    // Labels sit where their frequency is, a space apart, and inside the grid.
    int previousEnd = -100;
    for (const auto& l : r.labels) {
      EXPECT_GT(l.left, previousEnd) << l.text;
      EXPECT_GE(l.left, 2);
      EXPECT_LT(l.left + l.width, width - 4 + 1);
      previousEnd = l.left + l.width + 1;
    }
    // Main lines at every decade step inside the range, ascending.
    for (std::size_t i = 1; i < r.mainLines.size(); ++i) EXPECT_GT(r.mainLines[i], r.mainLines[i - 1]);
    if (c.veryDense) {
      EXPECT_EQ(r.subLines.size() % 9, 0u);
    }
  }
}

TEST(GraphPrimitives, FrequencyGridLabelsGiveWayAndStayInside) {
  // On a narrow grid, labels that would run into the one before are left out, and the last is pulled
  // in to end 4 pixels before the right edge.
  Recorder r;
  const int width = 400;
  ASSERT_TRUE(walkFrequencyGrid(&smallFont(), 10, 22050, 22050, width, 0, r));
  ASSERT_FALSE(r.labels.empty());
  EXPECT_EQ(r.labels.front().text, "10");
  EXPECT_EQ(r.labels.front().left, 2);
  EXPECT_LT(r.labels.size(), 17u);
  int previousEnd = -100;
  for (const auto& l : r.labels) {
    EXPECT_GT(l.left, previousEnd) << l.text;
    previousEnd = l.left + l.width + 1;
  }
  EXPECT_EQ(r.labels.back().text, "20k");
  EXPECT_EQ(r.labels.back().left + r.labels.back().width, width - 4);

  // Ranges that are not finite, not positive or empty are refused with nothing reported.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float refused[][3] = {{0, 1000, 22050},   {-1, 1000, 22050}, {500, 500, 22050}, {500, 100, 22050},
                              {nan, 1000, 22050}, {10, inf, 22050},  {10, 1000, nan},   {10, 1000, inf}};
  for (const auto& f : refused) {
    Recorder none;
    EXPECT_FALSE(walkFrequencyGrid(&smallFont(), f[0], f[1], f[2], width, 0, none));
    EXPECT_TRUE(none.mainLines.empty() && none.subLines.empty() && none.labels.empty());
  }
  // Without a font the lines are still walked.
  Recorder noFont;
  EXPECT_TRUE(walkFrequencyGrid(nullptr, 10, 22050, 22050, width, 0, noFont));
  EXPECT_TRUE(noFont.labels.empty());
  EXPECT_FALSE(noFont.mainLines.empty());
}

TEST(GraphPrimitives, FrequencyGridFadesTheUpperHalfAndDrawsWhiteLabels) {
  // Background "Off" draws the lines at opacity 0: only the fade and the labels show.
  const int width = 200, height = 100;
  CDIB dib(width, height, 1);
  fill(dib, 200);
  drawFrequencyGrid(&dib, nullptr, 10, 22050, 22050, width, height, 0, 3);
  for (int y = 0; y < height; ++y) {
    const int expected = y < height / 2 ? (height - 2 * y) * 70 / height : 0;
    for (int x = 0; x < width; x += 37)
      for (int i = 0; i < 4; ++i) ASSERT_EQ(dib.pixelAt(x, y)[i], expected) << x << "," << y;
  }
  // No fade (-1) keeps the bitmap; the lines come in the grid grey; labels are white at height - 11.
  CDIB grid(width, height, 1);
  fill(grid, 0);
  drawFrequencyGrid(&grid, &smallFont(), 10, 22050, 22050, width, height, 3u << kDisplayBackgroundShift, -1);
  int white = 0, grey = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = grid.pixelAt(x, y)[0];
      if (y < height - 11) {
        ASSERT_LE(v, 96) << x << "," << y;  // only grid lines up there
        grey += v > 0;
      } else {
        white += v > 200 ? 1 : 0;
      }
    }
  EXPECT_GT(grey, 0);
  EXPECT_GT(white, 0);
}

TEST(GraphPrimitives, HandleDiscIsAFilledCircleWithARing) {
  CDIB dib(41, 41, 0);
  dib.drawHandleDisc(20.5, 20.5, 8, 250, 40, 10, 1.0f, 200.0f);
  int ring = 0;
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) {
      const double d = std::hypot(x + 0.5 - 20.5, y + 0.5 - 20.5);
      const uint8_t* p = dib.pixelAt(x, y);
      if (d <= 5.0) {  // inside the ring's inner edge (8 - 1.5) by more than half a pixel diagonal
        ASSERT_EQ(p[2], 250) << x << "," << y;
        ASSERT_EQ(p[1], 40);
        ASSERT_EQ(p[0], 10);
      } else if (d >= 10.5) {
        ASSERT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
      } else if (std::fabs(d - 8.0) < 0.5) {
        // On the circle of radius 8 the ring (3 wide) covers the pixel: close to its grey.
        EXPECT_NEAR(p[0], 200, 60) << x << "," << y;
        EXPECT_NEAR(p[1], 200, 60) << x << "," << y;
        ++ring;
      }
    }
  EXPECT_GT(ring, 30);
  CDIB still(10, 10, 0);
  still.drawHandleDisc(5, 5, std::numeric_limits<double>::infinity(), 255, 255, 255, 1, 255);
  still.drawHandleDisc(std::nan(""), 5, 3, 255, 255, 255, 1, 255);
  EXPECT_TRUE(rowUntouched(still, 5));
}

TEST(GraphPrimitives, ValueLabelDrawsTheNumberWhiteAndTheUnitInTheAccent) {
  ASSERT_GT(smallFont().getGlyphCount(), 0) << "skin 101 is missing";
  const BitmapFont& font = smallFont();
  struct Case {
    const char* text;
    const char* white;
    const char* accent;
  };
  const Case cases[] = {{"12.5 dB", "12.5", "dB"}, {"440Hz", "440Hz", ""}, {"-3 dB Q", "-3", "dB Q"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CDIB dib(120, 40, 0);
    dib.drawValueLabel(1.0f, 60.0f, 20.0f, c.text, font, 0xFFFFFF, 30, false);
    const int left = int(60.0f - font.getStringWidth(c.text) * 0.5f);
    const int split = left + font.getStringWidth(c.white) + font.getStringWidth(" ");
    int whiteInk = 0, accentInk = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) {
        const uint8_t* p = dib.pixelAt(x, y);
        if ((p[0] | p[1] | p[2]) == 0) continue;
        ASSERT_GE(y, 16) << "the text's top is int(y) - 4";
        ASSERT_LT(y, 16 + 9);
        ASSERT_GE(x, left);
        if (x < left + font.getStringWidth(c.white)) {
          ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "white part at " << x;
          ++whiteInk;
        } else {
          ASSERT_GE(x, split);
          ASSERT_TRUE(p[0] > p[1] && p[1] > p[2]) << "accent part at " << x;  // blue 166 > green 133 > red 87
          ++accentInk;
        }
      }
    EXPECT_GT(whiteInk, 0);
    EXPECT_EQ(accentInk > 0, c.accent[0] != '\0');
  }
  // With its box: the rounded box of height 18 around the label.
  CDIB boxed(120, 40, 0);
  boxed.drawValueLabel(1.0f, 60.0f, 20.0f, "12.5 dB", font, 0x808080, 30, true);
  EXPECT_EQ(boxed.pixelAt(60, 11)[0], 128);  // the box's top row: y = 20.5 - 9
  // A text longer than a readout is cut, never read past.
  std::string longText(200, '8');
  boxed.drawValueLabel(1.0f, 60.0f, 20.0f, longText.c_str(), font, 0x808080, 30, false);
}

TEST(GraphPrimitives, CanvasOfEveryPrimitiveForALook) {
  ASSERT_GT(smallFont().getGlyphCount(), 0) << "skin 101 is missing";
  const int width = 640, height = 420;
  CDIB canvas(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = canvas.pixelAt(x, y);
      p[0] = p[1] = p[2] = 24, p[3] = 255;
    }

  // The frequency grid with its fade and labels, on a layer of its own blended in.
  CDIB grid(600, 140, 1);
  drawFrequencyGrid(&grid, &smallFont(), 20, 20000, 22050, 600, 140, kBackgroundMed, 2);
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 600; ++x)
      for (int i = 0; i < 3; ++i)
        canvas.pixelAt(20 + x, 10 + y)[i] =
            std::max(canvas.pixelAt(20 + x, 10 + y)[i], grid.pixelAt(x, y)[i]);
  // A response curve of thick lines across it, and a gradient line.
  float px = 20, py = 90;
  for (int x = 21; x < 620; ++x) {
    const float y = 90 - 45 * std::exp(-std::pow((x - 260) / 40.0f, 2.0f)) +
                    25 * std::exp(-std::pow((x - 480) / 70.0f, 2.0f));
    canvas.drawThickLine(px, py, float(x), y, 2.0f, 87, 200, 255, 0.9f);
    px = float(x), py = y;
  }
  canvas.drawGradientLine(20, 140, 620, 120, 0x0000FF, 0xFF8000);

  // Zoom bar.
  CDIB zoom(600, 19, 0);
  zoom.drawZoomBar(100, 8000, 22050, 600, 19, kBackgroundMed, false);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 600; ++x)
      for (int i = 0; i < 4; ++i) canvas.pixelAt(20 + x, 155 + y)[i] = zoom.pixelAt(x, y)[i];

  // Handle discs, a rounded box with a value label, a bar filled to a value.
  canvas.drawHandleDisc(260.5, 46, 8, 230, 120, 40, 1.0f, 220);
  canvas.drawHandleDisc(480.5, 115, 10, 80, 200, 90, 0.8f, 200);
  canvas.drawRoundedBox(1.0f, 110, 205, 0xA68557, 70, 18);
  canvas.drawValueLabel(1.0f, 110, 205, "12.5 dB", smallFont(), 0, 0, false);
  canvas.drawRoundedBox(1.0f, 290, 205, 0x4080FF, 80, 18);
  canvas.fillRoundedBar(0.8f, 290, 205, 0x4080FF, 330, 1000, 80, 18);
  canvas.drawValueLabel(1.0f, 470, 205, "1.25 kHz", smallFont(), 0x808080, 60, true);

  // One-pixel lines, sub-pixel points, a fan of thin and thick lines.
  for (int i = 0; i < 12; ++i) canvas.drawLine(20, 240, 20 + i * 10, 300, 0x00FFFF);
  for (int i = 0; i < 40; ++i)
    canvas.plotSubPixel(160 + i * 2.37f, 250 + 20 * std::sin(i * 0.4f), 255, 255, 255, 255, 255, 255);
  for (int i = 0; i < 9; ++i) {
    const float a = i * 0.19f;
    canvas.drawThickLine(300, 300, 300 + 90 * std::cos(a), 300 - 90 * std::sin(a), 0.5f + i * 0.6f, 255,
                         200 - i * 20, 60 + i * 20, 1.0f);
  }
  canvas.drawThickLine(420, 230, 420, 300, 3, 255, 255, 255, 1);
  canvas.drawThickLine(440, 265.5f, 520, 265.5f, 5, 255, 120, 120, 1);

  // Both bitmap strips, and the editor's TrueType text rasterised, coloured and blended.
  const BitmapFont large(getBitmap(102));
  smallFont().drawString(canvas, 20, 320, "Gain -12.5 dB  Q 0.71  Freq 1.25k  #1 +3%", 0xFFFFFF, 1.0f);
  large.drawString(canvas, 20, 335, "Band 12: Peak 440Hz, 2.5 dB", 0x80FFFF, 1.0f);
  if (const auto* font = getFont("FUTURAB")) {
    int w = 0, h = 0;
    if (auto mask =
            renderTextDefault(font, 22, "Halvorstine \xE2\x80\x94 AV Wa To \xC3\xA9t\xC3\xA9", &w, &h)) {
      CDIB text(mask.get(), w, h, 0xFFFFFF);
      text.blitTinted(&canvas, VSTGUI::CRect(20, 360, 20 + w, 360 + h), VSTGUI::CPoint(0, 0), 0x40C0FF);
    }
  }

  const char* base = std::getenv("HALVORSTINE_TEST_TMP");
  const std::filesystem::path dir = base != nullptr ? base : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "drawing-primitives.png").string();
  ASSERT_TRUE(VSTGUI::writePng(path.c_str(), canvas.pixels(), width, height, canvas.stride()));
  std::printf("canvas of every primitive: %s\n", path.c_str());
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}
