/*
 * Draws text in two stages: the rasteriser yields a coverage mask, which becomes a temporary
 * coloured image that is placed by textOrigin and drawn through the context's clip. mutedColour is
 * independent arithmetic on packed colours.
 */
#include "ui/framework/TextDrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/CDrawContext.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"

using VSTGUI::CPoint;
using VSTGUI::CRect;

int32_t mutedColour(int32_t colour) {
  const int32_t r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
  // Black would make the mean 0 and the division below undefined.
  if (r == 0 && g == 0 && b == 0) return 0;
  const double m = (r + g + b) / 3.0;
  auto channel = [m](int32_t x) {
    // Pure red (255, 0, 0) has mean 85 and becomes (214, 26, 26); white would reach 267 and is
    // held at 255.
    const double v = std::trunc(((x / m - 1.0) * 0.7 + 1.0) * m * 1.05);
    return static_cast<int32_t>(std::clamp(v, 0.0, 255.0));
  };
  return channel(r) | (channel(g) << 8) | (channel(b) << 16);
}

CPoint textOrigin(const CRect& rect, int32_t tw, int32_t th, bool centreH, bool centreV) {
  // 64 bits inside: a rectangle spanning the coordinate range must not overflow its width.
  const int64_t x = int64_t(rect.left) + (centreH ? (int64_t(rect.right) - rect.left - tw) / 2 : 0);
  const int64_t y = int64_t(rect.top) + (centreV ? (int64_t(rect.bottom) - rect.top - th) / 2 : 0);
  return CPoint(VSTGUI::CCoord(x), VSTGUI::CCoord(y));
}

void drawText(VSTGUI::CDrawContext* context, const CRect& rect, const stbtt_fontinfo* font, const char* text,
              float size, bool centreH, bool centreV, int32_t colour) {
  if (context == nullptr || font == nullptr || text == nullptr || text[0] == 0) return;
  int32_t tw = 0, th = 0;
  std::unique_ptr<uint8_t[]> coverage = renderTextDefault(font, size, text, &tw, &th);
  if (coverage == nullptr) return;
  auto* ink = new CDIB(coverage.get(), tw, th, colour);
  coverage.reset();
  const CPoint origin = textOrigin(rect, tw, th, centreH, centreV);
  CRect dest(origin.h, origin.v, origin.h + tw, origin.v + th);
  dest.bound(context->getClipRect());
  // The source point skips what the clip cut off: with the origin at 10 and the clip starting at
  // 25, drawing begins at column 15 of the image.
  if (!dest.isEmpty()) ink->draw(context, dest, CPoint(dest.left - origin.h, dest.top - origin.v));
  // Gives up the reference from new, also when the clip left nothing to draw.
  ink->forget();
}
