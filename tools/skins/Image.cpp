#include "Image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace skins {

namespace {
unsigned char toByte(float v) {
  return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}
constexpr float kPi = 3.14159265358979f;
}  // namespace

void Image::draw(const Image& src, int x, int y, float opacity) {
  for (int sy = 0; sy < src.height(); ++sy)
    for (int sx = 0; sx < src.width(); ++sx) {
      int dx = x + sx, dy = y + sy;
      if (dx < 0 || dy < 0 || dx >= w_ || dy >= h_) continue;
      const Pixel& s = src.at(sx, sy);
      Pixel& d = at(dx, dy);
      float a = s.a * opacity;
      d.r = s.r * opacity + d.r * (1 - a);
      d.g = s.g * opacity + d.g * (1 - a);
      d.b = s.b * opacity + d.b * (1 - a);
      d.a = a + d.a * (1 - a);
    }
}

void Image::copy(const Image& src, int sx, int sy, int w, int h, int dx, int dy) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int ax = sx + x, ay = sy + y, bx = dx + x, by = dy + y;
      if (ax < 0 || ay < 0 || ax >= src.width() || ay >= src.height()) continue;
      if (bx < 0 || by < 0 || bx >= w_ || by >= h_) continue;
      at(bx, by) = src.at(ax, ay);
    }
}

bool Image::writePng(const std::string& path, bool withAlpha) const {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, w_, h_, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  const int channels = withAlpha ? 4 : 3;
  std::vector<unsigned char> row(static_cast<size_t>(w_) * channels);
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      const Pixel& p = at(x, y);
      unsigned char* o = &row[static_cast<size_t>(x) * channels];
      if (withAlpha) {
        // PNG stores straight colour; un-premultiply.
        float a = p.a;
        o[0] = toByte(a > 0 ? p.r / a : 0);
        o[1] = toByte(a > 0 ? p.g / a : 0);
        o[2] = toByte(a > 0 ? p.b / a : 0);
        o[3] = toByte(a);
      } else {
        o[0] = toByte(p.r), o[1] = toByte(p.g), o[2] = toByte(p.b);
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

float sdArc(float px, float py, float cx, float cy, float r, float a0, float a1, float halfWidth) {
  float dx = px - cx, dy = py - cy;
  // Clockwise from up: 0° is (0, -1), 90° is (1, 0).
  float angle = std::atan2(dx, -dy) * 180.0f / kPi;
  float lo = std::min(a0, a1), hi = std::max(a0, a1);
  // Bring the angle into the arc's turn, if any representation of it lies inside.
  for (float k : {0.0f, 360.0f, -360.0f})
    if (angle + k >= lo && angle + k <= hi) return std::fabs(std::hypot(dx, dy) - r) - halfWidth;
  auto endDistance = [&](float a) {
    float rad = a * kPi / 180.0f;
    return std::hypot(dx - r * std::sin(rad), dy + r * std::cos(rad));
  };
  return std::min(endDistance(lo), endDistance(hi)) - halfWidth;
}

void fillRect(Image& img, float x0, float y0, float x1, float y1, Colour c) {
  fillShape(
      img, int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
      [=](float px, float py) { return sdBox(px, py, x0, y0, x1, y1); }, c);
}

void fillRoundRect(Image& img, float x0, float y0, float x1, float y1, float r, Colour c) {
  fillShape(
      img, int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
      [=](float px, float py) { return sdBox(px, py, x0, y0, x1, y1, r); }, c);
}

void fillRoundRectV(Image& img, float x0, float y0, float x1, float y1, float r, Colour top, Colour bottom) {
  fillShape(
      img, int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
      [=](float px, float py) { return sdBox(px, py, x0, y0, x1, y1, r); },
      [=](float, float py) { return mix(top, bottom, std::clamp((py - y0) / (y1 - y0), 0.0f, 1.0f)); });
}

void strokeRoundRect(Image& img, float x0, float y0, float x1, float y1, float r, float width, Colour c) {
  // The stroke lies just inside the box, so a 1-pixel frame on whole coordinates stays crisp.
  float h = width * 0.5f;
  fillShape(
      img, int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
      [=](float px, float py) {
        return std::fabs(sdBox(px, py, x0 + h, y0 + h, x1 - h, y1 - h, std::max(r - h, 0.0f))) - h;
      },
      c);
}

void fillCircle(Image& img, float cx, float cy, float r, Colour c) {
  fillShape(
      img, int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + r + 2),
      [=](float px, float py) { return sdCircle(px, py, cx, cy, r); }, c);
}

void strokeCircle(Image& img, float cx, float cy, float r, float width, Colour c) {
  float e = r + width;
  fillShape(
      img, int(cx - e - 1), int(cy - e - 1), int(cx + e + 2), int(cy + e + 2),
      [=](float px, float py) { return std::fabs(sdCircle(px, py, cx, cy, r)) - width * 0.5f; }, c);
}

void line(Image& img, float ax, float ay, float bx, float by, float width, Colour c) {
  float e = width + 1;
  fillShape(
      img, int(std::min(ax, bx) - e), int(std::min(ay, by) - e), int(std::max(ax, bx) + e + 1),
      int(std::max(ay, by) + e + 1),
      [=](float px, float py) { return sdSegment(px, py, ax, ay, bx, by, width * 0.5f); }, c);
}

void arc(Image& img, float cx, float cy, float r, float a0, float a1, float width, Colour c) {
  float e = r + width + 1;
  fillShape(
      img, int(cx - e), int(cy - e), int(cx + e + 1), int(cy + e + 1),
      [=](float px, float py) { return sdArc(px, py, cx, cy, r, a0, a1, width * 0.5f); }, c);
}

void polyline(Image& img, const std::vector<std::pair<float, float>>& points, float width, Colour c) {
  if (points.size() < 2) return;
  float minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
  for (auto& p : points) {
    minX = std::min(minX, p.first), maxX = std::max(maxX, p.first);
    minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
  }
  // One distance over the whole path, so joints are not painted twice.
  float e = width + 1;
  fillShape(
      img, int(minX - e), int(minY - e), int(maxX + e + 1), int(maxY + e + 1),
      [&](float px, float py) {
        float d = 1e9f;
        for (size_t i = 1; i < points.size(); ++i)
          d = std::min(d, sdSegment(px, py, points[i - 1].first, points[i - 1].second, points[i].first,
                                    points[i].second, width * 0.5f));
        return d;
      },
      c);
}

}  // namespace skins
