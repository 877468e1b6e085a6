#pragma once
// A small anti-aliased painter for the skin generator: premultiplied float RGBA, shapes given as signed
// distance functions (coverage = how far the pixel centre lies inside the edge), and PNG output.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace skins {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;  // straight (not premultiplied), 0..1
};

// 0..255 components; the house palette is written this way.
inline Colour rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
inline Colour mix(Colour x, Colour y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Colour withAlpha(Colour c, float a) { return {c.r, c.g, c.b, a}; }

struct Pixel {
  float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

class Image {
 public:
  Image(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height) {}
  int width() const { return w_; }
  int height() const { return h_; }
  Pixel& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Pixel& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

  // Source-over of a straight colour with the given coverage.
  void blend(int x, int y, Colour c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    float a = c.a * std::min(coverage, 1.0f);
    Pixel& d = at(x, y);
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
  }
  // Draws another image with its top-left corner at (x, y).
  void draw(const Image& src, int x, int y, float opacity = 1.0f);
  // Copies a block of another image (replacing, not blending).
  void copy(const Image& src, int sx, int sy, int w, int h, int dx, int dy);

  // Writes an 8-bit PNG: RGBA, or RGB (composited over black) when withAlpha is false.
  bool writePng(const std::string& path, bool withAlpha) const;

 private:
  int w_, h_;
  std::vector<Pixel> px_;
};

// Signed distances in pixels (negative inside). Points are pixel centres (x + 0.5, y + 0.5).
inline float sdBox(float px, float py, float x0, float y0, float x1, float y1, float radius = 0) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
  float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}
inline float sdCircle(float px, float py, float cx, float cy, float r) {
  return std::hypot(px - cx, py - cy) - r;
}
inline float sdSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth) {
  float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  float t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - ax - t * dx, py - ay - t * dy) - halfWidth;
}
// An arc of radius r around (cx, cy) with round ends, from angle a0 to a1 in degrees measured clockwise
// from straight up (the way a knob's pointer turns).
float sdArc(float px, float py, float cx, float cy, float r, float a0, float a1, float halfWidth);

// Fills every pixel of the box [x0, x1) × [y0, y1) where the distance function says "inside", with the
// colour the paint function gives at that pixel. Both functions take the pixel centre.
template <class Sdf, class Paint>
void fillShape(Image& img, int x0, int y0, int x1, int y1, Sdf sdf, Paint paint) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, img.width()), y1 = std::min(y1, img.height());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float cov = std::clamp(0.5f - sdf(px, py), 0.0f, 1.0f);
      if (cov > 0) img.blend(x, y, paint(px, py), cov);
    }
}
template <class Sdf>
void fillShape(Image& img, int x0, int y0, int x1, int y1, Sdf sdf, Colour c) {
  fillShape(img, x0, y0, x1, y1, sdf, [c](float, float) { return c; });
}

void fillRect(Image& img, float x0, float y0, float x1, float y1, Colour c);
void fillRoundRect(Image& img, float x0, float y0, float x1, float y1, float r, Colour c);
// A vertical gradient from top to bottom colour inside a rounded box.
void fillRoundRectV(Image& img, float x0, float y0, float x1, float y1, float r, Colour top, Colour bottom);
void strokeRoundRect(Image& img, float x0, float y0, float x1, float y1, float r, float width, Colour c);
void fillCircle(Image& img, float cx, float cy, float r, Colour c);
void strokeCircle(Image& img, float cx, float cy, float r, float width, Colour c);
void line(Image& img, float ax, float ay, float bx, float by, float width, Colour c);
void arc(Image& img, float cx, float cy, float r, float a0, float a1, float width, Colour c);
// A polyline through the points, each segment a round-capped line.
void polyline(Image& img, const std::vector<std::pair<float, float>>& points, float width, Colour c);

}  // namespace skins
