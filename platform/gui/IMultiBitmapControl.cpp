/*
 * Turns a control's value into an image number, and an image number into a source point and a
 * clipped destination. The two free functions work on plain numbers and know nothing of bitmaps or
 * contexts. drawImage feeds them the bitmap's size and the control's own offset and image size,
 * and draws when an area comes back.
 */
#include "platform/gui/IMultiBitmapControl.h"

#include <cmath>

#include "platform/gui/CBitmap.h"

namespace VSTGUI {

int32_t subImageIndex(float value, float vmin, float vmax, int32_t count) {
  if (count <= 0) return -1;
  // The negated comparison also catches a NaN limit, which would otherwise reach the division.
  if (count == 1 || std::isnan(value) || !(vmax > vmin)) return 0;
  double t = (double(value) - vmin) / (double(vmax) - vmin);
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  // With 4 images over 0..1, the value 0.5 gives 0.5 * 3 + 0.5 = 2, so image 2 is shown.
  const auto index = static_cast<int32_t>(std::floor(t * (count - 1) + 0.5));
  return index < count ? index : count - 1;
}

bool subImageArea(CCoord bitmapWidth, CCoord bitmapHeight, const CPoint& offset, CCoord imageSize,
                  int32_t index, bool across, const CRect& dest, CRect& drawDest, CPoint& source) {
  if (bitmapWidth <= 0 || bitmapHeight <= 0 || imageSize <= 0 || index < 0 || dest.isEmpty()) return false;
  // In 64 bits: a layout's image size times a large index must not wrap round into the bitmap.
  const int64_t start = int64_t(across ? offset.h : offset.v) + int64_t(index) * imageSize;
  const int64_t other = across ? offset.v : offset.h;
  const int64_t alongLimit = across ? bitmapWidth : bitmapHeight;
  const int64_t otherLimit = across ? bitmapHeight : bitmapWidth;
  if (start < 0 || other < 0 || start >= alongLimit || other >= otherLimit) return false;
  // What is left of the image before the bitmap ends: in a strip 100 high with images of 30 and no
  // offset, image 3 starts at 90 and keeps 10 rows, so a taller dest is cut to 10.
  const int64_t along = std::min<int64_t>(imageSize, alongLimit - start);
  const int64_t side = otherLimit - other;
  CRect r = dest;
  const int64_t w = across ? along : side;
  const int64_t h = across ? side : along;
  if (r.width() > w) r.right = r.left + CCoord(w);
  if (r.height() > h) r.bottom = r.top + CCoord(h);
  if (r.isEmpty()) return false;
  // The outputs are written after the last test, which keeps them untouched on every false return.
  drawDest = r;
  source = across ? CPoint(CCoord(start), CCoord(other)) : CPoint(CCoord(other), CCoord(start));
  return true;
}

int32_t IMultiBitmapControl::imagesIn(const CBitmap* bitmap, CCoord imageSize, bool across) {
  if (bitmap == nullptr || imageSize <= 0) return 0;
  // Whole images count: 100 pixels at a size of 30 hold 3.
  return (across ? bitmap->getWidth() : bitmap->getHeight()) / imageSize;
}

void IMultiBitmapControl::drawImage(CDrawContext* context, CBitmap* bitmap, const CRect& dest, int32_t index,
                                    bool across) const {
  if (context == nullptr || bitmap == nullptr) return;
  CRect r;
  CPoint source;
  if (subImageArea(bitmap->getWidth(), bitmap->getHeight(), offset, heightOfOneImage, index, across, dest, r,
                   source))
    bitmap->draw(context, r, source);
}

}  // namespace VSTGUI
