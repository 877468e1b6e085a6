#pragma once
// A 32-bit picture: bytes blue, green, red, alpha per pixel, rows top-down without gaps, colours
// premultiplied by alpha. Loaded from a PNG resource or made empty at a size; drawn into a context opaquely,
// with its per-pixel alpha, or with an extra constant opacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

class CDrawContext;

class CBitmap : public CReferenceCounter {
 public:
  // Decodes the PNG resource of that number (type "PNG"); a missing or broken one gives no pixels.
  explicit CBitmap(int32_t resourceNumber);
  // A bitmap of that size with every byte 0 (no pixels when a side is not positive or above
  // kMaxPictureSide).
  CBitmap(CCoord width, CCoord height);
  // Decodes a PNG held in memory.
  CBitmap(const void* pngData, std::size_t size);
  ~CBitmap() override;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  // Shows the bitmap from `offset` in `rect` of the context: an opaque copy when the no-alpha flag is
  // set, else a blend with the premultiplied per-pixel alpha. Always clipped to both bitmaps.
  virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
  // An opaque copy that leaves out the pixels equal to the transparent colour.
  virtual void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
  // The premultiplied blend at a constant opacity (0..255) on top of the per-pixel alpha.
  virtual void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                              uint8_t alpha = 128);
  // Replaces the picture by the PNG resource of that number; false (and no pixels) when it cannot.
  virtual bool loadFromResource(int32_t resourceNumber);
  // Replaces the picture by a PNG held in memory; false (and no pixels) when libpng rejects it.
  bool loadFromPng(const void* data, std::size_t size);

  CCoord getWidth() const { return width_; }
  CCoord getHeight() const { return height_; }
  bool isLoaded() const { return !pixels_.empty(); }
  void setNoAlpha(bool state) { noAlpha_ = state; }
  bool getNoAlpha() const { return noAlpha_; }
  void setTransparentColor(const CColor& color) { transparentColor_ = color; }
  CColor getTransparentColor() const { return transparentColor_; }
  // The resource the bitmap was loaded from, -1 for none.
  int32_t getResourceNumber() const { return resourceNumber_; }

  // First byte of the top row, null without pixels.
  uint8_t* getBits() { return pixels_.empty() ? nullptr : pixels_.data(); }
  const uint8_t* getBits() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  int32_t getStride() const { return pixels_.empty() ? 0 : 4 * width_; }

 protected:
  // A bitmap without pixels, for derived classes that size themselves later.
  CBitmap();
  // Gives the bitmap zeroed pixels of that size (none when a side is not positive).
  void allocate(CCoord width, CCoord height);

 private:
  std::vector<uint8_t> pixels_;
  CCoord width_ = 0;
  CCoord height_ = 0;
  bool noAlpha_ = false;
  CColor transparentColor_ = kMagentaCColor;
  int32_t resourceNumber_ = -1;
};

// Points a bitmap slot held by a view at another bitmap (or null), keeping the reference counts right.
inline void assignBitmap(CBitmap*& slot, CBitmap* bitmap) {
  if (bitmap == slot) return;
  if (bitmap != nullptr) bitmap->remember();
  if (slot != nullptr) slot->forget();
  slot = bitmap;
}

// Decodes a PNG into premultiplied BGRA: every colour type, bit depth, palette, tRNS and interlacing,
// 16-bit samples cut to their high byte, colour c with alpha a stored as (c * a) >> 8 (a = 0 gives all
// zeros), images without alpha given a = 255. False, with the outputs cleared, when libpng rejects it.
bool decodePng(const void* data, std::size_t size, std::vector<uint8_t>& bgra, CCoord& width, CCoord& height);

// Writes 32-bit BGRA pixels (stride bytes per row) as an RGB or RGBA PNG file. False when it cannot.
bool writePng(const char* path, const uint8_t* bgra, CCoord width, CCoord height, int32_t stride,
              bool withAlpha = false);

}  // namespace VSTGUI
