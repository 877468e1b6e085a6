/*
 * Turns shapes, text and bitmaps into pixel writes on a surface of four bytes per pixel. Public
 * calls add the offset to their coordinates and hand over to blendPixel for single pixels or
 * fillSurfaceRect for spans, while drawPixels writes its own rows. All three cut to clip_, which
 * is kept in surface coordinates and inside the surface, so the clip doubles as the bounds check
 * on memory. Colours, pen width, font and clip are state read at the moment of drawing, so they
 * must be set before the call that uses them.
 */
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/KitFont.h"

namespace VSTGUI {

namespace {

// Divides by 255 to the nearest integer. Two weights that add up to 255 keep the input at or below
// 255 * 255 = 65025, which gives exactly 255, so blended results fit a byte.
inline unsigned div255(unsigned v) { return (v + 127) / 255; }

}  // namespace

// Values outside the enumeration also get 12, so the result is a usable positive size for whatever
// number is cast to CFont.
int32_t fontPixelSize(CFont font) {
  switch (font) {
    case kNormalFontVeryBig:
      return 18;
    case kNormalFontBig:
      return 14;
    case kNormalFontSmall:
      return 11;
    case kNormalFontSmaller:
      return 10;
    case kNormalFontVerySmall:
      return 9;
    case kSystemFont:
    case kNormalFont:
    case kSymbolFont:
    default:
      return 12;
  }
}

CDrawContext::CDrawContext(uint8_t* pixels, CCoord width, CCoord height, int32_t stride) {
  // The surface is taken only when each row has room for width pixels of 4 bytes. Otherwise the
  // members keep their null and zero defaults, the clip comes out empty and drawing has no effect.
  if (pixels != nullptr && width > 0 && height > 0 && stride >= 4 * width) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    stride_ = stride;
  }
  resetClipRect();
}

CDrawContext::CDrawContext(CBitmap* bitmap) {
  if (bitmap != nullptr && bitmap->isLoaded()) {
    pixels_ = bitmap->getBits();
    width_ = bitmap->getWidth();
    height_ = bitmap->getHeight();
    stride_ = bitmap->getStride();
  }
  resetClipRect();
}

// Replaces the current clip rather than narrowing it, and leaves the saved stack alone. The offset
// is applied once, here, so a later setOffset does not move the clip.
void CDrawContext::setClipRect(const CRect& clip) {
  CRect r = clip;
  r.offset(offset_.h, offset_.v);
  r.bound(CRect(0, 0, width_, height_));
  clip_ = r;
}

// Undoes the offset in force now, so after a setOffset the same clip reads back with different
// numbers.
CRect& CDrawContext::getClipRect(CRect& clip) const {
  clip = clip_;
  clip.offset(-offset_.h, -offset_.v);
  return clip;
}

void CDrawContext::resetClipRect() { clip_ = CRect(0, 0, width_, height_); }

void CDrawContext::pushClipRect(const CRect& clip) {
  // The saved clip is in surface coordinates, so the matching pop restores it correctly even if
  // the offset has changed in between.
  clipStack_.push_back(clip_);
  CRect r = clip;
  r.offset(offset_.h, offset_.v);
  clip_.bound(r);
}

void CDrawContext::popClipRect() {
  // A pop without a matching push is ignored and the clip stays as it is.
  if (clipStack_.empty()) return;
  clip_ = clipStack_.back();
  clipStack_.pop_back();
}

// Coverage scales the colour's alpha: alpha 128 at coverage 128 gives 16384 / 255, about 64. The
// clip test must come before the address is formed, because nothing else keeps x and y inside the
// surface.
void CDrawContext::blendPixel(CCoord x, CCoord y, const CColor& color, unsigned coverage) {
  if (!clip_.pointInside(CPoint(x, y))) return;
  const unsigned a = coverage >= 255 ? color.alpha : div255(color.alpha * coverage);
  if (a == 0) return;
  uint8_t* d = pixels_ + std::size_t(y) * stride_ + 4 * std::size_t(x);
  if (a == 255) {
    d[0] = color.blue;
    d[1] = color.green;
    d[2] = color.red;
    d[3] = 255;
    return;
  }
  // Source and destination weights add up to 255. Red 200 at alpha 128 over a stored 100 gives
  // (200 * 128 + 100 * 127) / 255 = 150. Multiplying the colour by its alpha also premultiplies
  // it, as the surface expects.
  const unsigned keep = 255 - a;
  d[0] = static_cast<uint8_t>(div255(color.blue * a + d[0] * keep));
  d[1] = static_cast<uint8_t>(div255(color.green * a + d[1] * keep));
  d[2] = static_cast<uint8_t>(div255(color.red * a + d[2] * keep));
  d[3] = static_cast<uint8_t>(div255(255 * a + d[3] * keep));
}

// Takes the rectangle by value so it can be clipped in place; right and bottom are exclusive.
// Callers may pass empty or far-off rectangles, which are dropped here.
void CDrawContext::fillSurfaceRect(CRect r, const CColor& color) {
  r.bound(clip_);
  if (r.isEmpty() || color.alpha == 0) return;
  const unsigned a = color.alpha, keep = 255 - a;
  // The source half of the blend is the same for every pixel, so it is multiplied out once before
  // the loops.
  const unsigned b = color.blue * a, g = color.green * a, red = color.red * a, al = 255 * a;
  for (CCoord y = r.top; y < r.bottom; ++y) {
    uint8_t* d = pixels_ + std::size_t(y) * stride_ + 4 * std::size_t(r.left);
    if (a == 255) {
      for (CCoord x = r.left; x < r.right; ++x, d += 4)
        d[0] = color.blue, d[1] = color.green, d[2] = color.red, d[3] = 255;
      continue;
    }
    for (CCoord x = r.left; x < r.right; ++x, d += 4) {
      d[0] = static_cast<uint8_t>(div255(b + d[0] * keep));
      d[1] = static_cast<uint8_t>(div255(g + d[1] * keep));
      d[2] = static_cast<uint8_t>(div255(red + d[2] * keep));
      d[3] = static_cast<uint8_t>(div255(al + d[3] * keep));
    }
  }
}

void CDrawContext::strokeSegment(const CPoint& from, const CPoint& to) {
  // Bresenham from `from` up to, not including, `to`; wider pens stamp a square around each point.
  int64_t x = int64_t(from.h) + offset_.h, y = int64_t(from.v) + offset_.v;
  // The sums are made in 64 bits because a coordinate near the 32-bit limit plus the offset would
  // overflow.
  int64_t x1 = int64_t(to.h) + offset_.h, y1 = int64_t(to.v) + offset_.v;
  // The margin keeps points just outside the clip, since the square of a wide pen centred there
  // can still reach into it.
  const int64_t margin = lineWidth_ + 2;
  const int64_t left = clip_.left - margin, right = clip_.right + margin;
  const int64_t top = clip_.top - margin, bottom = clip_.bottom + margin;
  // Both ends beyond the same edge means that no part of the line can show.
  if ((x < left && x1 < left) || (x >= right && x1 >= right) || (y < top && y1 < top) ||
      (y >= bottom && y1 >= bottom))
    return;
  // A segment much longer than the clip is cut to it first, so a wild coordinate costs no more than a
  // line across the surface.
  const int64_t span = std::max(std::abs(x1 - x), std::abs(y1 - y));
  // For a 100 by 100 clip and a 1-pixel pen the box is 106 on each side, so cutting starts above a
  // span of 4 * 212 = 848. Shorter lines are walked whole and keep their exact pixel pattern.
  if (span > 4 * (right - left + bottom - top)) {
    double t0 = 0, t1 = 1;
    const double dx = double(x1 - x), dy = double(y1 - y);
    // Narrows the visible part t0..t1 of the line against one edge and returns false when nothing
    // is left. A negative p means the line enters across that edge, a positive p that it leaves.
    // From x = -10000 to 10000 with left = -3, q / p = -9997 / -20000, so t0 becomes about
    // 0.49985, which is x = -3.
    auto cut = [&](double p, double q) {
      // A line parallel to the edge has no crossing; it is kept or rejected by the side it lies
      // on, which also avoids dividing by zero.
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        if (r > t0) t0 = r;
      } else {
        if (r < t0) return false;
        if (r < t1) t1 = r;
      }
      return true;
    };
    if (!cut(-dx, double(x - left)) || !cut(dx, double(right - x)) || !cut(-dy, double(y - top)) ||
        !cut(dy, double(bottom - y)))
      return;
    // The start is copied because x and y are overwritten before the new end point is computed
    // from it.
    const double sx0 = double(x), sy0 = double(y);
    x = static_cast<int64_t>(std::lround(sx0 + t0 * dx));
    y = static_cast<int64_t>(std::lround(sy0 + t0 * dy));
    x1 = static_cast<int64_t>(std::lround(sx0 + t1 * dx));
    y1 = static_cast<int64_t>(std::lround(sy0 + t1 * dy));
  }
  // dy is held negative, so err balances the two axes in one sum. For a line from (0,0) to (3,1)
  // err starts at 3 - 1 = 2 and the points painted are (0,0), (1,0) and (2,1).
  const int64_t dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
  const int64_t sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  int64_t err = dx + dy;
  // An odd pen is centred on the point; an even one reaches one pixel further right and down.
  // Width 3 gives 1 before and 1 after, width 4 gives 1 before and 2 after.
  const CCoord before = (lineWidth_ - 1) / 2;
  while (x != x1 || y != y1) {
    // Points outside the box are stepped over but not painted. The test also ensures the narrowing
    // casts below receive small values.
    if (x >= left && x < right && y >= top && y < bottom) {
      const CCoord px = static_cast<CCoord>(x), py = static_cast<CCoord>(y);
      if (lineWidth_ == 1)
        blendPixel(px, py, frameColor_, 255);
      else
        fillSurfaceRect(CRect(px - before, py - before, px - before + lineWidth_, py - before + lineWidth_),
                        frameColor_);
    }
    // Taken once before both tests, so that a diagonal step judges both axes by the same error.
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The pen moves even when there is no surface, so getPenPosition stays consistent.
void CDrawContext::lineTo(const CPoint& point) {
  if (pixels_ != nullptr) strokeSegment(penPosition_, point);
  penPosition_ = point;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
  moveTo(from);
  lineTo(to);
}

void CDrawContext::drawPolygon(const CPoint* points, int32_t count, CDrawStyle style) {
  if (pixels_ == nullptr || points == nullptr || count < 2) return;
  if (style != kDrawStroked && count >= 3) {
    CCoord top = points[0].v, bottom = points[0].v;
    for (int32_t i = 1; i < count; ++i) {
      top = std::min(top, points[i].v);
      bottom = std::max(bottom, points[i].v);
    }
    // Limits the scan to rows inside the clip, so a very tall polygon costs no more than the
    // visible height.
    top = static_cast<CCoord>(std::max<int64_t>(int64_t(top) + offset_.v, clip_.top));
    bottom = static_cast<CCoord>(std::min<int64_t>(int64_t(bottom) + offset_.v, clip_.bottom));
    std::vector<double> crossings;
    for (CCoord y = top; y < bottom; ++y) {
      // Pixel centres decide, with the even-odd rule, so shared edges of adjacent polygons paint once.
      const double yc = y + 0.5;
      crossings.clear();
      for (int32_t i = 0; i < count; ++i) {
        const CPoint& a = points[i];
        // The modulo joins the last point back to the first, so callers need not repeat it.
        const CPoint& b = points[(i + 1) % count];
        const double ay = a.v + offset_.v, by = b.v + offset_.v;
        // A horizontal edge satisfies neither half, so by - ay is not zero in the division below.
        if ((ay <= yc && yc < by) || (by <= yc && yc < ay)) {
          const double ax = a.h + offset_.h, bx = b.h + offset_.h;
          crossings.push_back(ax + (yc - ay) * (bx - ax) / (by - ay));
        }
      }
      std::sort(crossings.begin(), crossings.end());
      // Sorted crossings are taken in pairs, and the gaps between pairs are outside the shape
      // under the even-odd rule.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const double lo = clip_.left - 1.0, hi = clip_.right + 1.0;
        // A pixel belongs to the span when its centre does: crossings 1.5 and 6.2 give x0 = 1 and
        // x1 = 6, so pixels 1 to 5 are filled. Clamping comes before the cast because a distant
        // crossing might not fit a CCoord; the spare pixel on each side is trimmed by
        // fillSurfaceRect.
        const CCoord x0 = static_cast<CCoord>(std::ceil(std::clamp(crossings[k], lo, hi) - 0.5));
        const CCoord x1 = static_cast<CCoord>(std::ceil(std::clamp(crossings[k + 1], lo, hi) - 0.5));
        fillSurfaceRect(CRect(x0, y, x1, y + 1), fillColor_);
      }
    }
  }
  if (style != kDrawFilled) {
    // Each segment leaves out its end point, which the next one paints as its start. Two points
    // give a line there and back.
    for (int32_t i = 0; i < count; ++i) strokeSegment(points[i], points[(i + 1) % count]);
  }
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
  if (pixels_ == nullptr || rect.isEmpty()) return;
  CRect r = rect;
  r.offset(offset_.h, offset_.v);
  if (style != kDrawStroked) fillSurfaceRect(r, fillColor_);
  if (style == kDrawFilled) return;
  // Cuts a thick pen down so the frame stays inside the rectangle: pen 5 on a 10 by 4 rectangle
  // becomes min(5, 5, 2) = 2. The side strips are then empty and fillSurfaceRect drops them.
  const CCoord w = std::min({lineWidth_, (r.width() + 1) / 2, (r.height() + 1) / 2});
  // Four strips that never overlap, so a translucent frame blends every pixel once.
  fillSurfaceRect(CRect(r.left, r.top, r.right, r.top + w), frameColor_);
  fillSurfaceRect(CRect(r.left, r.bottom - w, r.right, r.bottom), frameColor_);
  fillSurfaceRect(CRect(r.left, r.top + w, r.left + w, r.bottom - w), frameColor_);
  fillSurfaceRect(CRect(r.right - w, r.top + w, r.right, r.bottom - w), frameColor_);
}

void CDrawContext::fillRect(const CRect& rect) {
  if (pixels_ == nullptr) return;
  CRect r = rect;
  r.offset(offset_.h, offset_.v);
  fillSurfaceRect(r, fillColor_);
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color) {
  if (pixels_ == nullptr) return;
  blendPixel(point.h + offset_.h, point.v + offset_.v, color, 255);
}

// Reading is bounded by the surface and not by the clip, so pixels hidden from drawing can still
// be read. Blue is in the lowest byte and alpha in the highest.
uint32_t CDrawContext::getPoint(const CPoint& point) const {
  const CCoord x = point.h + offset_.h, y = point.v + offset_.v;
  if (pixels_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = pixels_ + std::size_t(y) * stride_ + 4 * std::size_t(x);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The font matters only for the default size: a size of zero or less selects fontPixelSize(font),
// and a positive one overrides it.
void CDrawContext::setFont(CFont font, int32_t size, int32_t) {
  font_ = font;
  // Text larger than any editor shows is clamped, which also keeps the rasteriser's boxes in range.
  fontSize_ = size > 0 ? std::min(size, 1024) : fontPixelSize(font);
}

CCoord CDrawContext::getStringWidth(const char* utf8) {
  return KitFont::standard().measure(utf8, static_cast<float>(fontSize_));
}

// Narrows the clip for the length of one render and then puts it back, without using clipStack_.
// The renderer delivers a coverage per pixel, which blendPixel combines with the font colour's
// alpha and tests against the narrowed clip.
void CDrawContext::drawText(const char* utf8, CCoord x, CCoord baseline, const CRect& clipSurface) {
  const CRect saved = clip_;
  clip_.bound(clipSurface);
  KitFont::standard().render(
      utf8, static_cast<float>(fontSize_), x, baseline,
      [this](int32_t px, int32_t py, uint8_t c) { blendPixel(px, py, fontColor_, c); });
  clip_ = saved;
}

void CDrawContext::drawString(const char* utf8, const CPoint& origin, bool) {
  if (pixels_ == nullptr || utf8 == nullptr) return;
  drawText(utf8, origin.h + offset_.h, origin.v + offset_.v, clip_);
}

void CDrawContext::drawString(const char* utf8, const CRect& rect, bool opaque, CHoriTxtAlign align) {
  if (pixels_ == nullptr || utf8 == nullptr) return;
  // fillRect adds the offset itself, so it gets the rectangle in current coordinates; the text
  // position is offset only at the final drawText call.
  if (opaque) fillRect(rect);
  const KitFont& font = KitFont::standard();
  const float size = static_cast<float>(fontSize_);
  const CCoord width = font.measure(utf8, size);
  const CCoord ascent = font.ascent(size), descent = font.descent(size);
  CCoord x = rect.left;
  if (align == kCenterText)
    x = rect.left + (rect.width() - width) / 2;
  else if (align == kRightText)
    x = rect.right - width;
  // Centres the line's ascent plus descent, then steps down to the baseline. With top 10, height
  // 20, ascent 11 and descent 3 the baseline is 10 + 3 + 11 = 24.
  const CCoord baseline = rect.top + (rect.height() - (ascent + descent)) / 2 + ascent;
  CRect clip = rect;
  clip.offset(offset_.h, offset_.v);
  drawText(utf8, x + offset_.h, baseline + offset_.v, clip);
}

void CDrawContext::drawPixels(const uint8_t* source, CCoord sourceWidth, CCoord sourceHeight,
                              int32_t sourceStride, const CRect& rect, const CPoint& sourceOffset,
                              BlitMode mode, uint8_t alpha, const CColor& key) {
  if (pixels_ == nullptr || source == nullptr || sourceWidth <= 0 || sourceHeight <= 0 || alpha == 0) return;
  CRect dst = rect;
  dst.offset(offset_.h, offset_.v);
  CRect r = dst;
  r.bound(clip_);
  // Where the whole source would land: the part of the rectangle it does not reach stays untouched.
  const CCoord originX = dst.left - sourceOffset.h, originY = dst.top - sourceOffset.v;
  // Keeps reads within the source. The source column for surface column x is x - originX: with
  // dst.left 20 and a source offset of 5, originX is 15 and column 20 reads source column 5.
  r.bound(CRect(originX, originY, originX + sourceWidth, originY + sourceHeight));
  if (r.isEmpty()) return;
  const uint8_t keyB = key.blue, keyG = key.green, keyR = key.red;
  // A second form of the key, scaled by 255 / 256 and rounded down, so 200 becomes 199 and 255
  // becomes 254. Source pixels that hold the key in this form are skipped too.
  const uint8_t keyBp = (key.blue * 255) >> 8, keyGp = (key.green * 255) >> 8, keyRp = (key.red * 255) >> 8;
  for (CCoord y = r.top; y < r.bottom; ++y) {
    const uint8_t* s = source + std::size_t(y - originY) * sourceStride + 4 * std::size_t(r.left - originX);
    uint8_t* d = pixels_ + std::size_t(y) * stride_ + 4 * std::size_t(r.left);
    if (mode == kBlitCopy) {
      // memmove permits the source and destination of a row to overlap, as when a surface is
      // copied onto itself.
      std::memmove(d, s, 4 * std::size_t(r.right - r.left));
      continue;
    }
    for (CCoord x = r.left; x < r.right; ++x, s += 4, d += 4) {
      switch (mode) {
        case kBlitCopy:
          d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3];
          break;
        case kBlitKeyed:
          // All three channels must match the same form of the key; the source alpha is not
          // compared.
          if ((s[0] == keyB && s[1] == keyG && s[2] == keyR) ||
              (s[0] == keyBp && s[1] == keyGp && s[2] == keyRp))
            break;
          d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3];
          break;
        case kBlitBlend: {
          unsigned sc[4] = {s[0], s[1], s[2], s[3]};
          // Colour and alpha are scaled together because the source is premultiplied; scaling
          // alpha alone would leave the colours too bright.
          if (alpha != 255)
            for (unsigned& c : sc) c = div255(c * alpha);
          const unsigned keep = 255 - sc[3];
          // The cap matters when a source channel exceeds its own alpha: 200 with alpha 100 over
          // 255 gives 200 + 155 = 355, which would wrap around in a byte.
          for (int c = 0; c < 4; ++c)
            d[c] = static_cast<uint8_t>(std::min(255u, sc[c] + div255(d[c] * keep)));
          break;
        }
      }
    }
  }
}

}  // namespace VSTGUI
