// The editor's software drawing surface: construction, the tinted blit, the coverage fill, sub-pixel
// points, gradient and one-pixel lines, and the copy from an ancestor's background. The thick lines have a
// program of their own (test_cdib_thick_line.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CViewContainer.h"
#include "ui/framework/CDIB.h"

using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

using Pixel = std::array<uint8_t, 4>;  // b, g, r, a

Pixel at(const CDIB& dib, int x, int y) {
  const uint8_t* p = dib.pixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void set(CDIB& dib, int x, int y, Pixel v) {
  uint8_t* p = dib.pixelAt(x, y);
  for (int i = 0; i < 4; ++i) p[i] = v[i];
}

void fill(CDIB& dib, Pixel v) {
  for (int y = 0; y < dib.height(); ++y)
    for (int x = 0; x < dib.width(); ++x) set(dib, x, y, v);
}

// A bitmap whose every pixel is distinct, so a copy from the wrong place shows.
void fillPattern(CDIB& dib, int seed) {
  for (int y = 0; y < dib.height(); ++y)
    for (int x = 0; x < dib.width(); ++x)
      set(dib, x, y, {uint8_t(x + seed), uint8_t(y + seed), uint8_t(x * 7 + y * 3), uint8_t(200 + seed)});
}

std::vector<uint8_t> bytesOf(const CDIB& dib) {
  return std::vector<uint8_t>(dib.pixels(), dib.pixels() + std::size_t(dib.stride()) * dib.height());
}

}  // namespace

TEST(CDIB, ConstructorsGiveZeroedPixelsOfTheRightKind) {
  struct Case {
    const char* name;
    int w, h, alpha;
    bool hasPixels, noAlpha;
  };
  const Case cases[] = {
      {"opaque work surface", 5, 3, 0, true, true},
      {"blended work surface", 5, 3, 1, true, false},
      {"zero width", 0, 3, 0, false, true},
      {"negative height", 4, -2, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB dib(c.w, c.h, c.alpha);
    EXPECT_EQ(dib.getNbReference(), 1);
    EXPECT_TRUE(dib.ownsDibSection());
    EXPECT_EQ(dib.getNoAlpha(), c.noAlpha);
    EXPECT_EQ(dib.pixels() != nullptr, c.hasPixels);
    if (!c.hasPixels) {
      EXPECT_EQ(dib.stride(), 0);
      continue;
    }
    EXPECT_EQ(dib.stride(), 4 * c.w);
    for (uint8_t b : bytesOf(dib)) ASSERT_EQ(b, 0);
  }
}

TEST(CDIB, WorkSurfaceIsWhatTheKitDraws) {
  // The kit shows a work surface's pixels as they are, also after they were written.
  CDIB dib(4, 4, 0);
  fillPattern(dib, 1);
  VSTGUI::CBitmap screen(6, 6);
  VSTGUI::CDrawContext context(&screen);
  dib.draw(&context, CRect(1, 2, 5, 6));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint8_t* s = screen.getBits() + (y + 2) * screen.getStride() + 4 * (x + 1);
      const Pixel p = at(dib, x, y);
      for (int i = 0; i < 3; ++i) ASSERT_EQ(s[i], p[i]) << x << "," << y;
    }
}

TEST(CDIB, MissingResourceGivesAnEmptyCopyThatDrawsNothing) {
  CDIB dib(987654);
  EXPECT_EQ(dib.pixels(), nullptr);
  EXPECT_EQ(dib.stride(), 0);
  EXPECT_FALSE(dib.ownsDibSection());
  EXPECT_EQ(dib.getNbReference(), 1);
  // Every primitive on a bitmap without pixels does nothing (and reads or writes nothing).
  CDIB empty(0, 0, 0);
  for (CDIB* target : {&dib, &empty}) {
    target->plotSubPixel(0.5f, 0.5f, 255, 255, 255, 255, 255, 255);
    target->drawGradientLine(0, 0, 10, 10, 0xFFFFFF, 0);
    target->drawLine(0, 0, 10, 10, 0xFFFFFF);
    target->drawThickLine(0, 0, 10, 3, 2, 255, 255, 255, 1);
    target->fillFromCoverage(nullptr, 0xFFFFFF);
    CDIB source(4, 4, 1);
    source.blitTinted(target, CRect(0, 0, 4, 4), CPoint(0, 0), 0xFFFFFF);
    target->blitTinted(&source, CRect(0, 0, 4, 4), CPoint(0, 0), 0xFFFFFF);
    for (uint8_t b : bytesOf(source)) ASSERT_EQ(b, 0);
  }
}

TEST(CDIB, ResourceImageIsAPrivateCopyOfTheKitsDecoding) {
  // Skin 401 (the filter-type key) has partly transparent pixels: the copy keeps them premultiplied.
  CDIB dib(401);
  ASSERT_NE(dib.pixels(), nullptr) << "skin 401 is missing";
  EXPECT_FALSE(dib.ownsDibSection());
  EXPECT_EQ(dib.getNbReference(), 1);
  EXPECT_EQ(dib.stride(), 4 * dib.width());
  const VSTGUI::CBitmap decoded(401);
  ASSERT_EQ(decoded.getWidth(), dib.width());
  ASSERT_EQ(decoded.getHeight(), dib.height());
  EXPECT_NE(dib.pixels(), decoded.getBits());
  int translucent = 0;
  for (int y = 0; y < dib.height(); ++y)
    for (int x = 0; x < dib.width(); ++x) {
      const uint8_t* k = decoded.getBits() + y * decoded.getStride() + 4 * x;
      const Pixel p = at(dib, x, y);
      for (int i = 0; i < 4; ++i) ASSERT_EQ(p[i], k[i]);
      for (int i = 0; i < 3; ++i) ASSERT_LE(p[i], p[3]);  // premultiplied
      translucent += p[3] > 0 && p[3] < 255;
    }
  EXPECT_GT(translucent, 0);
  // Writing the copy leaves what the kit itself draws alone.
  set(dib, 0, 0, {1, 2, 3, 255});
  dib.setNoAlpha(true);
  VSTGUI::CBitmap screen(dib.width(), dib.height());
  VSTGUI::CDrawContext context(&screen);
  dib.draw(&context, CRect(0, 0, dib.width(), dib.height()));
  EXPECT_EQ(screen.getBits()[0], decoded.getBits()[0]);
}

TEST(CDIB, CoverageFillMakesAPremultipliedImageOfTheMask) {
  struct Case {
    uint8_t mask;
    int32_t colour;
    Pixel expected;
  };
  const Case cases[] = {
      {255, 0xFFFFFF, {254, 254, 254, 255}},  // full coverage of white is 254, not 255
      {0, 0xFFFFFF, {0, 0, 0, 0}},
      {128, 0x0000FF, {0, 0, 127, 128}},    // red lives in the colour's low byte
      {200, 0x804020, {100, 50, 25, 200}},  // (200 * c) >> 8 per channel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mask));
    const uint8_t mask[6] = {c.mask, c.mask, c.mask, c.mask, c.mask, c.mask};
    CDIB dib(mask, 3, 2, c.colour);
    EXPECT_FALSE(dib.getNoAlpha());
    EXPECT_EQ(at(dib, 2, 1), c.expected);
    EXPECT_EQ(at(dib, 0, 0), c.expected);
  }
  // Rows of the mask follow each other without gaps.
  const uint8_t ramp[6] = {0, 50, 100, 150, 200, 250};
  CDIB dib(ramp, 3, 2, 0xFFFFFF);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(at(dib, i % 3, i / 3)[3], ramp[i]);
}

TEST(CDIB, TintedBlitBlendsBySourceAlphaAndSaturates) {
  struct Case {
    const char* name;
    Pixel source, destination;
    int32_t tint;
    Pixel expected;
  };
  const Case cases[] = {
      {"opaque white onto opaque black",
       {255, 255, 255, 255},
       {0, 0, 0, 255},
       0xFFFFFF,
       {253, 253, 253, 255}},
      {"opaque white onto clear black", {255, 255, 255, 255}, {0, 0, 0, 0}, 0xFFFFFF, {253, 253, 253, 255}},
      {"half white onto opaque white",
       {128, 128, 128, 128},
       {255, 255, 255, 255},
       0xFFFFFF,
       {191, 191, 191, 254}},
      {"red tint keeps only red", {255, 255, 255, 255}, {0, 0, 0, 0}, 0x0000FF, {0, 0, 253, 255}},
      {"blue tint keeps only blue", {255, 255, 255, 255}, {0, 0, 0, 0}, 0xFF0000, {253, 0, 0, 255}},
      {"clear source keeps the colour, alpha loses a step",
       {0, 0, 0, 0},
       {10, 20, 30, 40},
       0xFFFFFF,
       {10, 20, 30, 39}},
      // A colour brighter than its own alpha would wrap past 255 when kept to 8 bits; it saturates.
      {"bright over clear saturates",
       {255, 255, 255, 255},
       {250, 250, 250, 0},
       0xFFFFFF,
       {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB source(1, 1, 1), destination(1, 1, 0);
    set(source, 0, 0, c.source);
    set(destination, 0, 0, c.destination);
    source.blitTinted(&destination, CRect(0, 0, 1, 1), CPoint(0, 0), c.tint);
    EXPECT_EQ(at(destination, 0, 0), c.expected);
  }
}

TEST(CDIB, TintedBlitCopiesOnlyTheBlockInsideBothBitmaps) {
  struct Case {
    const char* name;
    CRect rect;
    CPoint sourcePoint;
  };
  const Case cases[] = {
      {"block of the smaller sizes", CRect(2, 1, 20, 20), CPoint(0, 0)},
      {"source point inside", CRect(1, 1, 5, 4), CPoint(2, 1)},
      {"rectangle off the left and top", CRect(-3, -2, 4, 4), CPoint(0, 0)},
      {"rectangle off the right and bottom", CRect(6, 5, 12, 12), CPoint(0, 0)},
      {"source point before the source", CRect(0, 0, 6, 6), CPoint(-2, -1)},
      {"source point past the source", CRect(0, 0, 6, 6), CPoint(4, 4)},
      {"empty rectangle", CRect(3, 3, 3, 8), CPoint(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB source(6, 5, 1), destination(8, 7, 0);
    fillPattern(source, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) source.pixelAt(x, y)[3] = 255;  // opaque: the result is the source's tint
    source.blitTinted(&destination, c.rect, c.sourcePoint, 0xFFFFFF);
    const int columns = std::min(source.width(), c.rect.width());
    const int rows = std::min(source.height(), c.rect.height());
    for (int y = 0; y < destination.height(); ++y)
      for (int x = 0; x < destination.width(); ++x) {
        // The destination pixel (x, y) takes source pixel (x - left + sx, y - top + sy) when both lie in
        // the block and in their bitmaps.
        const int bx = x - c.rect.left, by = y - c.rect.top;
        const int sx = bx + c.sourcePoint.h, sy = by + c.sourcePoint.v;
        const bool inside = bx >= 0 && by >= 0 && bx < columns && by < rows && sx >= 0 && sy >= 0 &&
                            sx < source.width() && sy < source.height();
        const Pixel d = at(destination, x, y);
        if (!inside) {
          ASSERT_EQ(d, (Pixel{0, 0, 0, 0})) << x << "," << y;
          continue;
        }
        const Pixel s = at(source, sx, sy);
        ASSERT_EQ(d[0], (s[0] * 255 * 255) >> 16) << x << "," << y;
        ASSERT_EQ(d[3], 255);
      }
  }
}

TEST(CDIB, SubPixelPointWeighsTheFourPixelsByArea) {
  struct Case {
    const char* name;
    float x, y;
    std::array<float, 4> weights;  // (ix, iy), (ix + 1, iy), (ix, iy + 1), (ix + 1, iy + 1)
    int ix, iy;
  };
  const int height = 30;
  const Case cases[] = {
      {"on a corner", 10.0f, 20.0f, {1, 0, 0, 0}, 10, 20},
      {"centre of four", 10.5f, 20.5f, {0.25f, 0.25f, 0.25f, 0.25f}, 10, 20},
      {"a quarter across", 3.25f, 4.0f, {0.75f, 0.25f, 0, 0}, 3, 4},
      {"below the last usable row", 7.0f, float(height + 3), {1, 0, 0, 0}, 7, height - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB dib(40, height, 0);
    fill(dib, {100, 60, 20, 77});
    dib.plotSubPixel(c.x, c.y, 200, 180, 40, 255, 255, 255);  // red, green, blue
    const float value[3] = {40, 180, 200};                    // memory order blue, green, red
    const float old[3] = {100, 60, 20};
    const int px[4] = {c.ix, c.ix + 1, c.ix, c.ix + 1}, py[4] = {c.iy, c.iy, c.iy + 1, c.iy + 1};
    for (int i = 0; i < 4; ++i) {
      const Pixel p = at(dib, px[i], py[i]);
      for (int ch = 0; ch < 3; ++ch) {
        const int expected = int((1 - c.weights[i]) * old[ch] + c.weights[i] * value[ch]);
        EXPECT_NEAR(p[ch], expected, 0) << "pixel " << i << " channel " << ch;
      }
      EXPECT_EQ(p[3], 77);  // alpha stays
    }
    // Nothing else moves.
    int changed = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 40; ++x) changed += at(dib, x, y) != (Pixel{100, 60, 20, 77});
    int expectedChanged = 0;
    for (float w : c.weights) expectedChanged += w > 0;
    EXPECT_EQ(changed, expectedChanged);
  }
}

TEST(CDIB, SubPixelPointOpacityAndRefusals) {
  // A lower opacity keeps more of the old value: premultiplied dots over a background.
  CDIB dib(8, 8, 0);
  fill(dib, {200, 200, 200, 255});
  dib.plotSubPixel(2, 2, 50, 50, 50, 128, 128, 128);
  EXPECT_EQ(at(dib, 2, 2)[0], int((1 - 128.0f / 255) * 200 + 50));
  // Above 255 the channel is limited; points that would touch the last column or row, or lie outside,
  // or are not numbers, draw nothing.
  CDIB bright(8, 8, 0);
  fill(bright, {250, 250, 250, 255});
  bright.plotSubPixel(1, 1, 255, 255, 255, 0, 0, 0);
  EXPECT_EQ(at(bright, 1, 1)[2], 255);
  const std::vector<uint8_t> before = bytesOf(bright);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float refused[][2] = {{-0.5f, 2}, {2, -0.01f}, {7, 2},    {6.99f, -3}, {nan, 2},
                              {2, nan},   {inf, 2},    {-inf, 2}, {1e30f, 3}};
  for (const auto& p : refused) bright.plotSubPixel(p[0], p[1], 0, 0, 0, 255, 255, 255);
  EXPECT_EQ(bytesOf(bright), before);
}

TEST(CDIB, GradientLinePlotsOnePointPerPixelOfLengthPlusOne) {
  // A reference walk in double precision: n = int(L + 1.5) points from the start, each a step of 1/n of
  // the way, the colour moving with it; every point is an area-weighted blend at full opacity.
  struct Case {
    float x1, y1, x2, y2;
    int32_t start, end;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 0xFFFFFF, 0xFFFFFF},  // 11 points at x = 0, 10/11, ..., 100/11
      {2, 3, 17.5f, 11.25f, 0x0000FF, 0xFF8000},
      {30, 20, 30, 20, 0x00FF00, 0x000000},  // length 0: one point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x2);
    CDIB dib(40, 30, 0);
    dib.drawGradientLine(c.x1, c.y1, c.x2, c.y2, c.start, c.end);
    std::vector<double> ref(40 * 30 * 3, 0.0);
    const double length = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
    const int n = int(length + 1.5);
    for (int k = 0; k < n; ++k) {
      const double t = double(k) / n;
      const double x = c.x1 + (c.x2 - c.x1) * t, y = c.y1 + (c.y2 - c.y1) * t;
      double value[3];  // b, g, r
      for (int ch = 0; ch < 3; ++ch) {
        const int shift = 16 - 8 * ch;
        value[ch] = ((c.start >> shift) & 255) + (((c.end >> shift) & 255) - ((c.start >> shift) & 255)) * t;
      }
      const int ix = int(std::floor(x)), iy = int(std::floor(y));
      const double fx = x - ix, fy = y - iy;
      const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      const int px[4] = {ix, ix + 1, ix, ix + 1}, py[4] = {iy, iy, iy + 1, iy + 1};
      for (int i = 0; i < 4; ++i)
        for (int ch = 0; ch < 3; ++ch) {
          double& d = ref[(py[i] * 40 + px[i]) * 3 + ch];
          d = std::floor((1 - w[i]) * d + w[i] * value[ch]);
        }
    }
    int lit = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const double expected = ref[(y * 40 + x) * 3 + ch];
          ASSERT_NEAR(at(dib, x, y)[ch], expected, 2) << x << "," << y << " channel " << ch;
          lit += expected > 0;
        }
    EXPECT_GT(lit, 0);
  }
  // The horizontal line's last point is one step short of its end: pixel 10 gets only a sliver.
  CDIB dib(20, 4, 0);
  dib.drawGradientLine(0, 0, 10, 0, 0xFFFFFF, 0xFFFFFF);
  EXPECT_EQ(at(dib, 10, 0)[0], int(255 * (100.0 / 11 - 9)));
  EXPECT_EQ(at(dib, 11, 0)[0], 0);
  EXPECT_EQ(at(dib, 5, 1)[0], 0);
}

TEST(CDIB, OnePixelLineWalksBresenhamInsideTheBitmap) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {"equal endpoints", 4, 4, 4, 4, {{4, 4}}},
      {"clipped on the left", -5, 3, 5, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"shallow reversed", 4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"steep", 1, 0, 2, 3, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
      {"rising", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {"far outside", -100000, -7, 100000, -7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB dib(8, 6, 0);
    fill(dib, {9, 9, 9, 33});
    dib.drawLine(c.x1, c.y1, c.x2, c.y2, 0x0000FF);
    std::vector<std::pair<int, int>> painted;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const Pixel p = at(dib, x, y);
        EXPECT_EQ(p[3], 33);  // alpha stays
        if (p != Pixel{9, 9, 9, 33}) {
          EXPECT_EQ(p, (Pixel{0, 0, 255, 33}));  // red is the third byte
          painted.push_back({x, y});
        }
      }
    std::sort(painted.begin(), painted.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    auto expected = c.pixels;
    std::sort(expected.begin(), expected.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(painted, expected);
  }
}

namespace {

// frame (background at 0,0) > middle container at (10, 5) > leaf view at (3, 4), 6 x 5.
struct Tree {
  explicit Tree(CDIB* rootBackground, CDIB* middleBackground = nullptr)
      : frame(CRect(0, 0, 40, 30), nullptr, nullptr) {
    frame.setBackground(rootBackground);
    middle = new VSTGUI::CViewContainer(CRect(10, 5, 30, 25), &frame, middleBackground);
    leaf = new VSTGUI::CView(CRect(3, 4, 9, 9));
    frame.addView(middle);
    middle->addView(leaf);
  }
  VSTGUI::CFrame frame;
  VSTGUI::CViewContainer* middle;
  VSTGUI::CView* leaf;
};

}  // namespace

TEST(CDIB, AncestorBackgroundCopyTakesTheViewsRectangleOfTheNearestAcceptedAncestor) {
  auto* rootBackground = new CDIB(40, 30, 0);
  fillPattern(*rootBackground, 3);
  auto* middleBackground = new CDIB(20, 20, 1);
  fillPattern(*middleBackground, 50);
  auto* resourceCopy = new CDIB(987654);  // a resource image (without pixels here)
  {
    // Without a background in the middle, the leaf's rectangle is offset by the middle's position.
    Tree tree(rootBackground);
    CDIB destination(6, 5, 0);
    EXPECT_EQ(copyFromAncestorBackground(tree.leaf, &destination, kAnyBackground), rootBackground);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(at(destination, x, y), at(*rootBackground, 13 + x, 9 + y));
    // Without a destination only the ancestor is answered.
    EXPECT_EQ(copyFromAncestorBackground(tree.leaf, nullptr, kDibSectionBackground), rootBackground);
    EXPECT_EQ(copyFromAncestorBackground(tree.leaf, nullptr, kResourceBackground), nullptr);
  }
  {
    Tree tree(resourceCopy, middleBackground);
    CDIB destination(6, 5, 0);
    EXPECT_EQ(copyFromAncestorBackground(tree.leaf, &destination, kAnyBackground), middleBackground);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(at(destination, x, y), at(*middleBackground, 3 + x, 4 + y));
    EXPECT_EQ(copyFromAncestorBackground(tree.leaf, nullptr, kDibSectionBackground), middleBackground);
    // Only the resource copy at the top is accepted; it has no pixels, so nothing is copied.
    CDIB untouched(6, 5, 0);
    EXPECT_EQ(copyFromAncestorBackground(tree.leaf, &untouched, kResourceBackground), resourceCopy);
    for (uint8_t b : bytesOf(untouched)) ASSERT_EQ(b, 0);
  }
  {
    Tree tree(nullptr);
    EXPECT_EQ(copyFromAncestorBackground(tree.leaf, nullptr, kAnyBackground), nullptr);
    EXPECT_EQ(copyFromAncestorBackground(nullptr, nullptr, kAnyBackground), nullptr);
  }
  rootBackground->forget();
  middleBackground->forget();
  resourceCopy->forget();
}

TEST(CDIB, AncestorBackgroundCopySkipsWhatLiesOutsideEitherBitmap) {
  struct Case {
    const char* name;
    CRect leaf;        // in the root's coordinates (the leaf sits directly in the root)
    int destW, destH;  // the destination's size
  };
  const Case cases[] = {
      {"past the right and bottom", CRect(36, 27, 44, 33), 8, 6},
      {"before the left and top", CRect(-3, -2, 5, 4), 8, 6},
      {"destination smaller than the view", CRect(2, 2, 12, 12), 4, 3},
      {"wholly outside", CRect(50, 50, 60, 60), 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* background = new CDIB(40, 30, 0);
    fillPattern(*background, 7);
    VSTGUI::CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
    frame.setBackground(background);
    auto* leaf = new VSTGUI::CView(c.leaf);
    frame.addView(leaf);
    CDIB destination(c.destW, c.destH, 0);
    fill(destination, {1, 2, 3, 4});
    EXPECT_EQ(copyFromAncestorBackground(leaf, &destination, kAnyBackground), background);
    for (int y = 0; y < c.destH; ++y)
      for (int x = 0; x < c.destW; ++x) {
        const int bx = c.leaf.left + x, by = c.leaf.top + y;
        const bool inside =
            x < c.leaf.width() && y < c.leaf.height() && bx >= 0 && by >= 0 && bx < 40 && by < 30;
        ASSERT_EQ(at(destination, x, y), inside ? at(*background, bx, by) : (Pixel{1, 2, 3, 4}))
            << x << "," << y;
      }
    frame.removeAll();
    background->forget();
  }
}
