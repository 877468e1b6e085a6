// The smooth-edged thick line: each pixel blends by the exact area of the widened segment inside it.
// A reference clips the line's quadrilateral against every pixel square in double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ui/framework/CDIB.h"

namespace {

struct P {
  double x, y;
};

// Sutherland-Hodgman against one half-plane a*x + b*y <= c.
std::vector<P> clipHalfPlane(const std::vector<P>& in, double a, double b, double c) {
  std::vector<P> out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const P& p = in[i];
    const P& q = in[(i + 1) % in.size()];
    const double dp = a * p.x + b * p.y - c, dq = a * q.x + b * q.y - c;
    if (dp <= 0) out.push_back(p);
    if ((dp < 0) != (dq < 0) && dp != 0 && dq != 0) {
      const double t = dp / (dp - dq);
      out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
    }
  }
  return out;
}

double shoelace(const std::vector<P>& poly) {
  double s = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const P& p = poly[i];
    const P& q = poly[(i + 1) % poly.size()];
    s += p.x * q.y - q.x * p.y;
  }
  return std::fabs(s) * 0.5;
}

// The widened segment: half the width on each side, square ends at the endpoints.
std::vector<P> lineQuad(double x1, double y1, double x2, double y2, double width) {
  const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  const double ox = dy / length * width / 2, oy = -dx / length * width / 2;
  return {{x1 + ox, y1 + oy}, {x1 - ox, y1 - oy}, {x2 - ox, y2 - oy}, {x2 + ox, y2 + oy}};
}

double pixelCoverage(const std::vector<P>& quad, int k, int i) {
  std::vector<P> poly = clipHalfPlane(quad, -1, 0, -k);
  poly = clipHalfPlane(poly, 1, 0, k + 1);
  poly = clipHalfPlane(poly, 0, -1, -i);
  poly = clipHalfPlane(poly, 0, 1, i + 1);
  return poly.size() < 3 ? 0.0 : shoelace(poly);
}

// The bytes of channel 0 (blue) of the bitmap.
std::vector<int> blueOf(const CDIB& dib) {
  std::vector<int> v;
  for (int y = 0; y < dib.height(); ++y)
    for (int x = 0; x < dib.width(); ++x) v.push_back(dib.pixelAt(x, y)[0]);
  return v;
}

void fill(CDIB& dib, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  for (int y = 0; y < dib.height(); ++y)
    for (int x = 0; x < dib.width(); ++x) {
      uint8_t* p = dib.pixelAt(x, y);
      p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    }
}

}  // namespace

TEST(CDIBThickLine, CoverageIsTheExactAreaWithinItsFixedPointRounding) {
  // Black background, blue 255 at opacity `o`: each pixel becomes (255 * int(area * o * 65536)) >> 16.
  // Area and truncation differ from the double reference by rounding only, so one step either way.
  std::mt19937 random(20261226);
  std::uniform_real_distribution<double> position(-6.0, 46.0), width(0.3, 7.0), opacity(0.2, 1.0);
  struct Line {
    double x1, y1, x2, y2, w, o;
  };
  std::vector<Line> lines = {
      {5, 2.5, 5, 8.5, 1, 1},          // vertical: the axis-parallel path
      {3.25, 7, 30.5, 7, 2.5, 1},      // horizontal
      {2, 3, 33, 21, 1, 1},            // shallow diagonal
      {10.5, 1, 12, 38, 0.5, 0.75},    // steep and thin
      {-10, -10, 50, 50, 4, 1},        // through the whole bitmap and beyond it
      {20.1, 20.2, 20.3, 20.4, 3, 1},  // shorter than its width
  };
  for (int n = 0; n < 60; ++n)
    lines.push_back({position(random), position(random), position(random), position(random), width(random),
                     opacity(random)});
  for (const Line& l : lines) {
    SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2 << " w " << l.w
                                    << " o " << l.o);
    CDIB dib(40, 40, 0);
    dib.drawThickLine(float(l.x1), float(l.y1), float(l.x2), float(l.y2), float(l.w), 0, 0, 255, float(l.o));
    const std::vector<P> quad = lineQuad(l.x1, l.y1, l.x2, l.y2, l.w);
    for (int i = 0; i < 40; ++i)
      for (int k = 0; k < 40; ++k) {
        const double area = pixelCoverage(quad, k, i);
        const double expected = 255.0 * std::floor(area * l.o * 65536.0) / 65536.0;
        const uint8_t* p = dib.pixelAt(k, i);
        ASSERT_NEAR(p[0], std::floor(expected), 1.0) << "pixel " << k << "," << i << " area " << area;
        ASSERT_EQ(p[1], 0);
        ASSERT_EQ(p[3], 0);  // alpha stays
      }
  }
}

TEST(CDIBThickLine, AxisParallelLinesCoverWholeAndPartialPixels) {
  // Vertical from (5, 2.5) to (5, 8.5), width 1: columns 4 and 5 half covered in rows 3 to 7, a quarter
  // in rows 2 and 8 (weights 32768 and 16384, so 127 and 63 of 255).
  CDIB dib(12, 12, 0);
  dib.drawThickLine(5, 2.5f, 5, 8.5f, 1, 255, 255, 255, 1);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      int expected = 0;
      if (x == 4 || x == 5)
        expected = (y >= 3 && y <= 7) ? (255 * 32768) >> 16 : (y == 2 || y == 8) ? (255 * 16384) >> 16 : 0;
      ASSERT_EQ(dib.pixelAt(x, y)[0], expected) << x << "," << y;
    }
  // A horizontal line reaching the last column and row paints them too.
  CDIB edge(10, 10, 0);
  edge.drawThickLine(6.0f, 9.5f, 10.0f, 9.5f, 1.0f, 255, 255, 255, 1);
  EXPECT_EQ(edge.pixelAt(9, 9)[0], 255);
  EXPECT_EQ(edge.pixelAt(6, 9)[0], 255);
  EXPECT_EQ(edge.pixelAt(5, 9)[0], 0);
  // The direct axis-parallel entries swap reversed ends.
  CDIB a(10, 10, 0), b(10, 10, 0);
  a.drawThickHorizontalLine(8.5f, 1.25f, 4.0f, 2.0f, 255, 0, 0, 1);
  b.drawThickHorizontalLine(1.25f, 8.5f, 4.0f, 2.0f, 255, 0, 0, 1);
  EXPECT_EQ(blueOf(a), blueOf(b));
}

TEST(CDIBThickLine, DirectionAndFullCoverageBehaveAsAShape) {
  struct Case {
    float x1, y1, x2, y2, width;
  };
  const Case cases[] = {
      {3, 15, 17, 2, 3}, {2.5f, 2.5f, 17.5f, 17.5f, 5}, {10, 18, 10, 1, 2}, {18, 6, 1, 6, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    CDIB forward(20, 20, 0), backward(20, 20, 0);
    fill(forward, 40, 80, 120, 200);
    fill(backward, 40, 80, 120, 200);
    forward.drawThickLine(c.x1, c.y1, c.x2, c.y2, c.width, 250, 10, 100, 1);
    backward.drawThickLine(c.x2, c.y2, c.x1, c.y1, c.width, 250, 10, 100, 1);
    EXPECT_EQ(blueOf(forward), blueOf(backward));
    // Pixels wholly inside take exactly the colour (blue, green, red bytes 100, 10, 250); alpha stays.
    const std::vector<P> quad = lineQuad(c.x1, c.y1, c.x2, c.y2, c.width);
    int whole = 0;
    for (int i = 0; i < 20; ++i)
      for (int k = 0; k < 20; ++k) {
        const uint8_t* p = forward.pixelAt(k, i);
        EXPECT_EQ(p[3], 200);
        if (pixelCoverage(quad, k, i) > 1.0 - 1e-9) {
          ++whole;
          EXPECT_EQ(p[0], 100);
          EXPECT_EQ(p[1], 10);
          EXPECT_EQ(p[2], 250);
        }
      }
    EXPECT_GT(whole, 0);
  }
}

TEST(CDIBThickLine, OpacityBlendsTowardsTheColourAndBadInputDrawsNothing) {
  // Half opacity over grey 100 towards 200: 100 + ((100 * 32768) >> 16) = 150; towards 0: 100 - 50.
  CDIB dib(10, 10, 0);
  fill(dib, 100, 100, 100, 255);
  dib.drawThickLine(0, 2.5f, 10, 2.5f, 1, 200, 0, 200, 0.5f);
  EXPECT_EQ(dib.pixelAt(4, 2)[2], 150);
  EXPECT_EQ(dib.pixelAt(4, 2)[1], 50);
  // Out-of-range channels are held to 0..255 (no wrap); opacity above 1 is full; not-a-number and
  // infinite coordinates, and lines wholly outside, change nothing.
  CDIB clamp(10, 10, 0);
  fill(clamp, 100, 100, 100, 255);
  clamp.drawThickLine(0, 2.5f, 10, 2.5f, 1, 999, -5, 300, 7.0f);
  EXPECT_EQ(clamp.pixelAt(4, 2)[2], 255);
  EXPECT_EQ(clamp.pixelAt(4, 2)[1], 0);
  EXPECT_EQ(clamp.pixelAt(4, 2)[0], 255);
  CDIB still(10, 10, 0);
  fill(still, 100, 100, 100, 255);
  const std::vector<int> before = blueOf(still);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  still.drawThickLine(nan, 1, 5, 5, 2, 255, 255, 255, 1);
  still.drawThickLine(1, 1, inf, 5, 2, 255, 255, 255, 1);
  still.drawThickLine(-inf, 3, inf, 3, 2, 255, 255, 255, 1);
  still.drawThickLine(1, 1, 5, 5, nan, 255, 255, 255, 1);
  still.drawThickLine(1, 1, 5, 5, 2, 255, 255, 255, nan);
  still.drawThickLine(-50, -50, -20, -10, 3, 255, 255, 255, 1);
  still.drawThickLine(1e30f, -1e30f, -1e30f, 1e30f + 1, 0.0f, 255, 255, 255, 1);
  still.drawThickVerticalLine(nan, 0, 5, 2, 255, 255, 255, 1);
  still.drawThickHorizontalLine(0, 5, inf, 2, 255, 255, 255, 1);
  EXPECT_EQ(blueOf(still), before);
}
