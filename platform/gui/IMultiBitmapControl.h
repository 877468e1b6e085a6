#pragma once
// The multi-image base of the controls drawn from one bitmap holding several pictures (a strip): the size
// of one image along the strip (`heightOfOneImage`), the number of images (`subPixmaps`) and the image
// `offset` (the point of the bitmap where image 0 starts). Images follow one another downwards, or to the
// right for the controls whose strip runs across (the horizontal switch).
//
// The arithmetic is pure and shared: which image a value shows and which part of the bitmap that image is.
// Bad geometry never divides by zero and never draws outside its own image: no bitmap, no images, an image
// size of 0 or an image beyond the bitmap draws nothing; an image cut by the bitmap's edge is clipped.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

class CBitmap;
class CDrawContext;

// The image a value shows among `count` images for the range vmin..vmax: the nearest of the evenly spread
// images (round half up), the value clamped to the range first. NaN shows image 0, as does a range of no
// width. -1 when there are no images.
int32_t subImageIndex(float value, float vmin, float vmax, int32_t count);

// Where image `index` of a strip lies in the bitmap and what of `dest` it fills: the source point is
// `offset` moved by index x `imageSize` along the strip (down, or right when `across`); `dest` is cut on
// the right and bottom so that the source stays inside the bitmap and inside the image itself. False (and
// the outputs untouched) when nothing is to be drawn.
bool subImageArea(CCoord bitmapWidth, CCoord bitmapHeight, const CPoint& offset, CCoord imageSize,
                  int32_t index, bool across, const CRect& dest, CRect& drawDest, CPoint& source);

class IMultiBitmapControl {
 public:
  IMultiBitmapControl() = default;
  IMultiBitmapControl(CCoord heightOfOneImage, int32_t subPixmaps, const CPoint& offset)
      : heightOfOneImage(heightOfOneImage), subPixmaps(subPixmaps), offset(offset) {}
  virtual ~IMultiBitmapControl() = default;

  virtual void setHeightOfOneImage(CCoord height) { heightOfOneImage = height; }
  virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
  virtual void setNumSubPixmaps(int32_t count) { subPixmaps = count; }
  virtual int32_t getNumSubPixmaps() const { return subPixmaps; }
  virtual void setImageOffset(const CPoint& point) { offset = point; }
  const CPoint& getImageOffset() const { return offset; }
  // The number of images that fit in a bitmap along the strip for the current image size (0 without a
  // bitmap or with an image size of 0).
  static int32_t imagesIn(const CBitmap* bitmap, CCoord imageSize, bool across = false);

 protected:
  // Draws image `index` of `bitmap` into `dest` (a context in the view's parent coordinates, as draw gets
  // it); nothing when the geometry gives nothing.
  void drawImage(CDrawContext* context, CBitmap* bitmap, const CRect& dest, int32_t index,
                 bool across = false) const;

  CCoord heightOfOneImage = 0;
  int32_t subPixmaps = 0;
  CPoint offset;
};

}  // namespace VSTGUI
