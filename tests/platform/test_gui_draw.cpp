// The software drawing context: colour blending, rectangles, lines, polygons, clip and offset, text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

using namespace VSTGUI;

namespace {

// A small surface with a known opaque or clear background and pixel helpers.
class Surface {
 public:
  Surface(int w, int h) : bitmap(w, h), context(&bitmap) {}
  void fill(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    for (int i = 0; i < bitmap.getWidth() * bitmap.getHeight(); ++i) {
      uint8_t* p = bitmap.getBits() + 4 * i;
      p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    }
  }
  const uint8_t* at(int x, int y) const { return bitmap.getBits() + y * bitmap.getStride() + 4 * x; }
  uint32_t word(int x, int y) const {
    const uint8_t* p = at(x, y);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  // Pixels that differ from the background word.
  int countChanged(uint32_t background) const {
    int n = 0;
    for (int y = 0; y < bitmap.getHeight(); ++y)
      for (int x = 0; x < bitmap.getWidth(); ++x) n += word(x, y) != background;
    return n;
  }
  bool changedOutside(const CRect& r, uint32_t background) const {
    for (int y = 0; y < bitmap.getHeight(); ++y)
      for (int x = 0; x < bitmap.getWidth(); ++x)
        if (!r.pointInside(CPoint(x, y)) && word(x, y) != background) return true;
    return false;
  }
  CBitmap bitmap;
  CDrawContext context;
};

constexpr uint32_t kClear = 0;

}  // namespace

TEST(GuiDraw, FillColourAlphaBlendsIntoOpaqueAndClearPixels) {
  struct Case {
    const char* name;
    CColor colour;
    uint8_t background[4];  // b, g, r, a
    uint8_t expected[4];
  };
  const Case cases[] = {
      // (c * a + d * (255 - a) + 127) / 255 per channel, alpha the same with c = 255.
      {"half red over opaque", {255, 0, 0, 128}, {200, 100, 50, 255}, {100, 50, 153, 255}},
      {"half red over clear", {255, 0, 0, 128}, {0, 0, 0, 0}, {0, 0, 128, 128}},
      {"opaque replaces", {1, 2, 3, 255}, {200, 100, 50, 255}, {3, 2, 1, 255}},
      {"clear changes nothing", {255, 255, 255, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}},
      {"faint white over black", {255, 255, 255, 10}, {0, 0, 0, 255}, {10, 10, 10, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(4, 4);
    s.fill(c.background[0], c.background[1], c.background[2], c.background[3]);
    s.context.setFillColor(c.colour);
    s.context.fillRect(CRect(1, 1, 3, 3));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.at(2, 2)[i], c.expected[i]) << "byte " << i;
    EXPECT_EQ(s.at(0, 0)[0], c.background[0]);
    EXPECT_EQ(s.at(3, 3)[0], c.background[0]);
  }
}

TEST(GuiDraw, StrokedRectangleOutlinesThePixelsInsideItOnce) {
  Surface s(10, 10);
  s.context.setFrameColor(MakeCColor(255, 255, 255, 128));
  s.context.drawRect(CRect(2, 3, 7, 8));
  const uint32_t edge = s.word(2, 3);
  EXPECT_NE(edge, kClear);
  // Corners and edges blended exactly once, the inside and the pixels at right/bottom untouched.
  for (CPoint p :
       {CPoint(6, 3), CPoint(2, 7), CPoint(6, 7), CPoint(4, 3), CPoint(2, 5), CPoint(6, 5), CPoint(4, 7)})
    EXPECT_EQ(s.word(p.h, p.v), edge) << p.h << "," << p.v;
  EXPECT_EQ(s.word(4, 5), kClear);
  EXPECT_EQ(s.countChanged(kClear), 2 * 5 + 2 * 3);
  EXPECT_FALSE(s.changedOutside(CRect(2, 3, 7, 8), kClear));

  // Filled and stroked: the fill inside, the frame colour on the edge.
  Surface t(10, 10);
  t.context.setFillColor(kRedCColor);
  t.context.setFrameColor(kBlueCColor);
  t.context.drawRect(CRect(1, 1, 5, 5), kDrawFilledAndStroked);
  EXPECT_EQ(t.at(1, 1)[0], 255);  // blue edge
  EXPECT_EQ(t.at(2, 2)[2], 255);  // red inside
  EXPECT_EQ(t.at(2, 2)[0], 0);
  EXPECT_EQ(t.word(5, 5), kClear);

  // A two-pixel frame is two rings.
  Surface u(10, 10);
  u.context.setLineWidth(2);
  u.context.setFrameColor(kWhiteCColor);
  u.context.drawRect(CRect(0, 0, 6, 6));
  EXPECT_NE(u.word(1, 1), kClear);
  EXPECT_EQ(u.word(2, 2), kClear);
  EXPECT_EQ(u.countChanged(kClear), 36 - 4);
}

TEST(GuiDraw, LinesPaintFromTheFirstPointUpToTheLast) {
  struct Case {
    const char* name;
    CPoint from, to;
    std::vector<CPoint> painted;
  };
  const Case cases[] = {
      {"horizontal", CPoint(2, 3), CPoint(6, 3), {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"vertical upwards", CPoint(1, 6), CPoint(1, 3), {{1, 6}, {1, 5}, {1, 4}}},
      {"diagonal", CPoint(0, 0), CPoint(3, 3), {{0, 0}, {1, 1}, {2, 2}}},
      {"shallow slope, ties rounded down the line",
       CPoint(0, 0),
       CPoint(4, 2),
       {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {"zero length", CPoint(4, 4), CPoint(4, 4), {}},
      {"clipped at the left edge", CPoint(-5, 2), CPoint(2, 2), {{0, 2}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(8, 8);
    s.context.setFrameColor(kGreenCColor);
    s.context.drawLine(c.from, c.to);
    EXPECT_EQ(s.countChanged(kClear), static_cast<int>(c.painted.size()));
    for (const CPoint& p : c.painted) EXPECT_EQ(s.at(p.h, p.v)[1], 255) << p.h << "," << p.v;
  }

  // Joined lines share their corner without blending it twice.
  Surface s(8, 8);
  s.context.setFrameColor(MakeCColor(255, 255, 255, 100));
  s.context.moveTo(CPoint(1, 1));
  s.context.lineTo(CPoint(5, 1));
  s.context.lineTo(CPoint(5, 5));
  EXPECT_EQ(s.word(5, 1), s.word(3, 1));
  EXPECT_EQ(s.word(5, 3), s.word(3, 1));
  EXPECT_EQ(s.context.getPenPosition(), CPoint(5, 5));

  // A wide pen covers the rows around the line.
  Surface w(8, 8);
  w.context.setLineWidth(3);
  w.context.setFrameColor(kWhiteCColor);
  w.context.drawLine(CPoint(1, 4), CPoint(6, 4));
  EXPECT_NE(w.word(3, 3), kClear);
  EXPECT_NE(w.word(3, 5), kClear);
  EXPECT_EQ(w.word(3, 6), kClear);
  EXPECT_EQ(w.word(3, 2), kClear);
}

TEST(GuiDraw, PolygonsFillByPixelCentres) {
  // A square polygon fills exactly the pixels of the same rectangle.
  Surface s(10, 10);
  s.context.setFillColor(kWhiteCColor);
  const CPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  s.context.drawPolygon(square, 4, kDrawFilled);
  EXPECT_EQ(s.countChanged(kClear), 16);
  EXPECT_FALSE(s.changedOutside(CRect(2, 2, 6, 6), kClear));

  // A triangle: the corner inside is painted, the far corner of its box is not.
  Surface t(10, 10);
  t.context.setFillColor(kWhiteCColor);
  const CPoint triangle[] = {{0, 0}, {8, 0}, {0, 8}};
  t.context.drawPolygon(triangle, 3, kDrawFilled);
  EXPECT_NE(t.word(1, 1), kClear);
  EXPECT_EQ(t.word(6, 6), kClear);
  // Row y holds the pixels whose centre lies left of the edge x = 8 - (y + 0.5): 7 - y of them.
  EXPECT_EQ(t.countChanged(kClear), 7 + 6 + 5 + 4 + 3 + 2 + 1);

  // Stroked: the closed outline only.
  Surface u(10, 10);
  u.context.setFrameColor(kWhiteCColor);
  u.context.drawPolygon(square, 4, kDrawStroked);
  EXPECT_EQ(u.countChanged(kClear), 16);
  EXPECT_EQ(u.word(4, 4), kClear);
  EXPECT_NE(u.word(6, 6), kClear);

  // Degenerate and far-away polygons draw nothing and do not crash.
  Surface v(10, 10);
  v.context.setFillColor(kWhiteCColor);
  const CPoint far[] = {{100000, -100000}, {200000, 5}, {-300000, 900000}};
  v.context.drawPolygon(far, 3, kDrawFilledAndStroked);
  v.context.drawPolygon(square, 1, kDrawFilled);
  v.context.drawPolygon(nullptr, 4, kDrawFilled);
  EXPECT_EQ(v.countChanged(kClear), 0);
  // Lines with wild coordinates are cut to the surface: they finish at once and paint only what crosses it.
  v.context.setFrameColor(kWhiteCColor);
  v.context.drawLine(CPoint(-2000000000, 5), CPoint(2000000000, 5));
  EXPECT_EQ(v.countChanged(kClear), 10);
  v.context.drawLine(CPoint(2000000000, -2000000000), CPoint(2000000001, 2000000000));
  EXPECT_EQ(v.countChanged(kClear), 10);
}

TEST(GuiDraw, ClipStackAndOffsetWorkInTheDrawersCoordinates) {
  Surface s(20, 20);
  s.context.setFillColor(kWhiteCColor);
  s.context.setOffset(CPoint(5, 6));
  s.context.setClipRect(CRect(0, 0, 10, 10));
  EXPECT_EQ(s.context.getClipRect(), CRect(0, 0, 10, 10));
  s.context.pushClipRect(CRect(2, 2, 20, 4));
  EXPECT_EQ(s.context.getClipRect(), CRect(2, 2, 10, 4));
  s.context.fillRect(CRect(-100, -100, 100, 100));
  EXPECT_EQ(s.countChanged(kClear), 8 * 2);
  EXPECT_FALSE(s.changedOutside(CRect(7, 8, 15, 10), kClear));
  s.context.popClipRect();
  EXPECT_EQ(s.context.getClipRect(), CRect(0, 0, 10, 10));
  s.context.popClipRect();  // an extra pop keeps the clip
  EXPECT_EQ(s.context.getClipRect(), CRect(0, 0, 10, 10));

  // The clip never reaches past the surface, whatever is asked.
  s.context.setOffset(CPoint(0, 0));
  s.context.setClipRect(CRect(-50, -50, 500, 500));
  EXPECT_EQ(s.context.getClipRect(), CRect(0, 0, 20, 20));
  s.context.resetClipRect();
  EXPECT_EQ(s.context.getClipRect(), CRect(0, 0, 20, 20));
}

TEST(GuiDraw, TextInksInsideItsRectangleOnlyAndMeasuresWider) {
  Surface s(120, 30);
  s.context.setFont(kNormalFontSmall);
  EXPECT_EQ(s.context.getFontSize(), 11);
  const CCoord shortWidth = s.context.getStringWidth("Gain");
  const CCoord longWidth = s.context.getStringWidth("Gain and Frequency");
  EXPECT_GT(shortWidth, 10);
  EXPECT_LT(shortWidth, 40);
  EXPECT_GT(longWidth, shortWidth * 3);
  EXPECT_EQ(s.context.getStringWidth(""), 0);
  EXPECT_EQ(s.context.getStringWidth(nullptr), 0);

  s.context.setFontColor(kWhiteCColor);
  const CRect box(10, 5, 40, 25);
  s.context.drawString("Gain and Frequency", box, false, kLeftText);
  EXPECT_GT(s.countChanged(kClear), 20);
  EXPECT_FALSE(s.changedOutside(box, kClear));

  // Baseline form: the ink sits above the baseline (descenders aside) and starts near the origin.
  Surface t(60, 30);
  t.context.setFontColor(kWhiteCColor);
  t.context.drawString("HHH", CPoint(5, 20));
  EXPECT_GT(t.countChanged(kClear), 20);
  EXPECT_FALSE(t.changedOutside(CRect(4, 8, 5 + t.context.getStringWidth("HHH") + 1, 21), kClear));

  // Absurd sizes are clamped rather than handed to the rasteriser.
  Surface big(40, 40);
  big.context.setFont(kNormalFont, 1 << 30);
  EXPECT_EQ(big.context.getFontSize(), 1024);
  big.context.setFontColor(kWhiteCColor);
  big.context.drawString("H", CPoint(-120, 39));  // the left stem of a 1024-pixel H
  EXPECT_GT(big.countChanged(kClear), 0);

  // Invisible font colour and broken UTF-8 are harmless.
  Surface u(60, 30);
  u.context.setFontColor(kTransparentCColor);
  u.context.drawString("HHH", CPoint(5, 20));
  EXPECT_EQ(u.countChanged(kClear), 0);
  u.context.setFontColor(kWhiteCColor);
  u.context.drawString("\xff\xc3", CPoint(5, 20));
  u.context.drawString("\xe2\x82", CRect(0, 0, 60, 30));
}

TEST(GuiDraw, ContextWithoutPixelsDrawsNothing) {
  CBitmap empty(0, 0);
  CDrawContext context(&empty);
  context.fillRect(CRect(0, 0, 10, 10));
  context.drawRect(CRect(0, 0, 10, 10));
  context.drawLine(CPoint(0, 0), CPoint(10, 10));
  const CPoint tri[] = {{0, 0}, {5, 0}, {0, 5}};
  context.drawPolygon(tri, 3, kDrawFilled);
  context.drawString("x", CPoint(1, 1));
  context.drawPoint(CPoint(1, 1), kWhiteCColor);
  EXPECT_EQ(context.getPoint(CPoint(1, 1)), 0u);
  CDrawContext none(nullptr);
  none.fillRect(CRect(0, 0, 10, 10));
  EXPECT_EQ(none.getSurface(), nullptr);
}
