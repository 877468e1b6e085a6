#pragma once
// What the generic editor's grid looks like, read from its pixels: where a parameter's name and dial sit,
// and which way a dial points. The positions and the dial's geometry are the grid's arithmetic (rows of
// twelve, 50 pixels apart, rows 100 apart; a 40 x 40 dial of radius 18), not the drawing code's.
// Also what a headless parent window was shown, for the tests that open editors through the host side.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace gridpixels {

// A picture as 0xRRGGBB per pixel, rows top-down; 0 outside.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[static_cast<size_t>(y) * width + x] : 0;
  }
  bool lit(int x, int y) const { return at(x, y) != 0; }
};

// From a frame's surface (B, G, R, A bytes).
inline Picture fromBGRA(const uint8_t* bgra, int width, int height, int stride) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* q = bgra + static_cast<size_t>(y) * stride + 4 * x;
      p.pixels.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
    }
  return p;
}

// What a headless parent window was given to show: the last picture and how many there were.
struct Presented {
  Picture last;
  int count = 0;
  static void receive(void* user, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    auto* self = static_cast<Presented*>(user);
    self->last = fromBGRA(pixels, width, height, stride);
    ++self->count;
  }
};

inline VSTGUI::CRect nameRect(int index) {
  const int x = 10 + 50 * (index % 12), y = 10 + 100 * (index / 12);
  return VSTGUI::CRect(x, y, x + 40, y + 10);
}

inline VSTGUI::CRect dialRect(int index) {
  const int x = 10 + 50 * (index % 12), y = 20 + 100 * (index / 12);
  return VSTGUI::CRect(x, y, x + 40, y + 40);
}

inline bool anyLit(const Picture& picture, const VSTGUI::CRect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (picture.lit(x, y)) return true;
  return false;
}

inline bool isGrey(uint32_t p) { return p != 0 && (p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16); }

// "" when the dial of the parameter points straight up (its value is 0.5) with the ring's gap at the
// bottom; else what is wrong.
inline std::string straightUpProblem(const Picture& picture, int index) {
  const VSTGUI::CRect r = dialRect(index);
  const int radius = r.width() / 2 - 2;
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int u = 1; u < radius; ++u)
    if (picture.at(cx, cy - u) != 0xFFFFFF)
      return "the pointer is not white above the centre at " + std::to_string(u);
  for (int u = 2; u < radius; ++u)
    if (picture.lit(cx, cy + u)) return "something is drawn below the centre at " + std::to_string(u);
  // The ring: dots on the top, left and right (grey adding up, to white where they overlap), none around the
  // bottom.
  const struct {
    int x, y;
    const char* where;
  } ring[] = {{cx, cy - radius, "top"}, {cx - radius, cy, "left"}, {cx + radius, cy, "right"}};
  for (const auto& dot : ring)
    if (!isGrey(picture.at(dot.x, dot.y))) return std::string("no ring dot at the ") + dot.where;
  for (int x = cx - 5; x <= cx + 5; ++x)
    for (int y = cy + radius - 3; y <= cy + radius + 1; ++y)
      if (picture.lit(x, y)) return "the ring is not open at the bottom";
  return "";
}

}  // namespace gridpixels
