#pragma once
// The software drawing context: draws into a 32-bit BGRA surface (premultiplied alpha) through an offset
// and a clip rectangle, both in the coordinates of whoever draws. Colours blend with their alpha; text uses
// the kit's TrueType face.
#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

class CBitmap;

enum CDrawStyle : int32_t { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };
enum CHoriTxtAlign : int32_t { kLeftText = 0, kCenterText, kRightText };
// The kit's fonts, all one sans face at different pixel sizes; kNormalFontSmall is the 11-pixel text face.
enum CFont : int32_t {
  kSystemFont = 0,
  kNormalFontVeryBig,
  kNormalFontBig,
  kNormalFont,
  kNormalFontSmall,
  kNormalFontSmaller,
  kNormalFontVerySmall,
  kSymbolFont,
};
// The pixel size of a kit font.
int32_t fontPixelSize(CFont font);

class CDrawContext {
 public:
  enum BlitMode { kBlitCopy, kBlitBlend, kBlitKeyed };

  // Draws into the caller's pixels (stride in bytes); the surface must outlive the context.
  CDrawContext(uint8_t* pixels, CCoord width, CCoord height, int32_t stride);
  // Draws into a bitmap's pixels; a bitmap without pixels gives a context that draws nothing.
  explicit CDrawContext(CBitmap* bitmap);
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  // Colours and pen.
  void setFrameColor(const CColor& color) { frameColor_ = color; }
  CColor getFrameColor() const { return frameColor_; }
  void setFillColor(const CColor& color) { fillColor_ = color; }
  CColor getFillColor() const { return fillColor_; }
  void setFontColor(const CColor& color) { fontColor_ = color; }
  CColor getFontColor() const { return fontColor_; }
  void setLineWidth(CCoord width) { lineWidth_ = width < 1 ? 1 : width; }
  CCoord getLineWidth() const { return lineWidth_; }

  // Offset: added to every coordinate given to the context.
  void setOffset(const CPoint& offset) { offset_ = offset; }
  CPoint getOffset() const { return offset_; }

  // Clip, in the current coordinates (the offset applied). Setting never reaches outside the surface.
  void setClipRect(const CRect& clip);
  CRect& getClipRect(CRect& clip) const;
  CRect getClipRect() const {
    CRect r;
    return getClipRect(r);
  }
  void resetClipRect();
  // Narrows the clip to its intersection with `clip` until the matching pop.
  void pushClipRect(const CRect& clip);
  void popClipRect();

  // Lines run from the first point up to, not including, the last (so joined lines paint each pixel once).
  void moveTo(const CPoint& point) { penPosition_ = point; }
  void lineTo(const CPoint& point);
  CPoint getPenPosition() const { return penPosition_; }
  void drawLine(const CPoint& from, const CPoint& to);
  void drawLines(const CPoint* points, int32_t count);
  // Polygons: filled by pixel centres with the fill colour, stroked along the closed outline.
  void drawPolygon(const CPoint* points, int32_t count, CDrawStyle style = kDrawStroked);
  // A stroked rectangle outlines the pixels inside it (left..right-1, top..bottom-1).
  void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
  void fillRect(const CRect& rect);
  void drawPoint(const CPoint& point, const CColor& color);
  // The premultiplied pixel at a point of the current coordinates, 0 outside the surface.
  uint32_t getPoint(const CPoint& point) const;

  // Text in the kit face. The point form puts the baseline's left end at the point; the rectangle form
  // centres the text vertically, aligns it horizontally and clips it to the rectangle.
  void setFont(CFont font, int32_t size = 0, int32_t style = 0);
  CFont getFont() const { return font_; }
  int32_t getFontSize() const { return fontSize_; }
  void drawString(const char* utf8, const CPoint& origin, bool antialias = true);
  void drawString(const char* utf8, const CRect& rect, bool opaque = false,
                  CHoriTxtAlign align = kCenterText);
  CCoord getStringWidth(const char* utf8);

  // Copies or blends source pixels (BGRA, premultiplied) from `sourceOffset` into `rect` of the current
  // coordinates, clipped to the clip, the surface and the source. Blend uses the source alpha scaled by
  // `alpha`; keyed copies every pixel that is not `key`.
  void drawPixels(const uint8_t* source, CCoord sourceWidth, CCoord sourceHeight, int32_t sourceStride,
                  const CRect& rect, const CPoint& sourceOffset, BlitMode mode, uint8_t alpha,
                  const CColor& key);

  // The surface itself.
  uint8_t* getSurface() { return pixels_; }
  CCoord getSurfaceWidth() const { return width_; }
  CCoord getSurfaceHeight() const { return height_; }
  int32_t getSurfaceStride() const { return stride_; }

 private:
  void blendPixel(CCoord x, CCoord y, const CColor& color, unsigned coverage);  // surface coordinates
  void fillSurfaceRect(CRect r, const CColor& color);                           // surface coordinates
  void strokeSegment(const CPoint& from, const CPoint& to);                     // current coordinates
  void drawText(const char* utf8, CCoord x, CCoord baseline, const CRect& clipSurface);

  uint8_t* pixels_ = nullptr;
  CCoord width_ = 0;
  CCoord height_ = 0;
  int32_t stride_ = 0;
  CPoint offset_;
  CRect clip_;  // surface coordinates
  std::vector<CRect> clipStack_;
  CColor frameColor_ = kBlackCColor;
  CColor fillColor_ = kWhiteCColor;
  CColor fontColor_ = kBlackCColor;
  CCoord lineWidth_ = 1;
  CPoint penPosition_;
  CFont font_ = kSystemFont;
  int32_t fontSize_ = 12;
  std::vector<uint8_t> glyphScratch_;
};

}  // namespace VSTGUI
