#pragma once
// Sliders: a handle bitmap moving over a background (drawn from `offset` in its bitmap).
//
// Geometry. The handle's top-left corner stands at the control's top-left + `offsetHandle`, moved along the
// slider by the integer part of range x t, where t is the normalised value: horizontally from the left
// (t = 0 at the left), vertically from the top by range x (1 - t) (t = 0 at the bottom). kRight and kTop
// turn the direction round (0 at the right, or at the top). Vertical when the style has kVertical, else
// horizontal. Two ways to give it:
// - minimum and maximum positions: the two extreme places of the handle's left (or top) edge, in the same
//   coordinates as the rectangle (the parent's); offset = min - the rectangle's left (or top),
//   range = max - min (so a vertical slider's value 0 is at max, its maximum at min);
// - the handle offset and the range directly.
//
// Mouse. With free click (the default) a press off the handle puts the handle's centre under the pointer
// and drags from there; a press on the handle drags it from the point where it was grabbed. Without free
// click only a press on the handle drags (keeping the grab point); elsewhere the press does nothing. Shift
// (fine) moves the value by the pointer's travel divided by the zoom factor (10 unless set), and a press
// with Shift never jumps, on the handle or off it; pressing or letting go of Shift mid-drag goes on from
// where the handle stands, without a jump (the travel since the last move counts at the new speed). Control +
// left resets to the default. The press begins the edit and the release ends it; the listener hears of each
// change; the value stays in its range whatever the pointer does. The wheel adds distance x wheel increment,
// each turn that changes the value one gesture of its own; a turn during a drag is kept, the drag going on
// from where the handle then is.
//
// Style bits other than the direction ones (64 among them) are kept and have no effect; Alt has none
// either.
//
// CVerticalSlider and CHorizontalSlider are sliders whose style always has their own direction bit (and
// not the other one).
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CControl.h"

namespace VSTGUI {

// What places a slider's handle: the control's rectangle, the handle's offset from its top-left, the
// travel in pixels, the handle's size and the direction.
struct SliderGeometry {
  CRect size;
  CPoint offsetHandle;
  CCoord range = 0;
  CCoord handleWidth = 0;
  CCoord handleHeight = 0;
  bool vertical = false;
  bool reversed = false;
};

// The handle's rectangle for a normalised value (clamped to 0..1; NaN as 0).
CRect sliderHandleRect(const SliderGeometry& g, float normalised);
// The normalised value (not clamped) that puts the handle's top-left corner at `corner`; `fallback` when
// the range is 0.
float sliderValueAt(const SliderGeometry& g, const CPoint& corner, float fallback);

class CSlider : public CControl {
 public:
  CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
          CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
          int32_t style = kLeft | kHorizontal);
  CSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
          CCoord rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
          int32_t style = kLeft | kHorizontal);
  CSlider(const CSlider& other);
  ~CSlider() override;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  using CControl::onWheel;

  virtual void setFreeClick(bool state) { freeClick = state; }
  bool getFreeClick() const { return freeClick; }
  virtual void setZoomFactor(float factor) { zoomFactor = factor; }
  float getZoomFactor() const { return zoomFactor; }
  virtual void setOffsetHandle(const CPoint& point) { offsetHandle = point; }
  const CPoint& getOffsetHandle() const { return offsetHandle; }
  CCoord getRangeHandle() const { return rangeHandle; }
  virtual void setHandle(CBitmap* bitmap);
  CBitmap* getHandle() const { return handle; }
  const CPoint& getOffset() const { return offset; }
  int32_t getStyle() const { return style; }

  SliderGeometry geometry() const;
  // The handle's rectangle for the current value (parent coordinates).
  CRect handleRect() const;

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

 protected:
  float normalised() const;
  float fromNormalised(double t) const { return float(vmin + t * (double(vmax) - vmin)); }

  CPoint offset;
  CPoint offsetHandle;
  CCoord rangeHandle = 0;
  CBitmap* handle = nullptr;
  int32_t style = kLeft | kHorizontal;
  bool freeClick = true;
  float zoomFactor = 10.f;

  // The drag: the grab point inside the handle, and for fine stretches where and at which value they began.
  bool fine = false;
  CPoint grab;
  CPoint anchor;
  CPoint lastPoint;
  float anchorValue = 0.f;
};

class CVerticalSlider : public CSlider {
 public:
  CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                  CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                  int32_t style = kBottom);
  CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                  CCoord rangeHandle, CBitmap* handle, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0), int32_t style = kBottom);
  CView* newCopy() const override { return new CVerticalSlider(*this); }
};

class CHorizontalSlider : public CSlider {
 public:
  CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                    int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                    int32_t style = kLeft);
  CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                    CCoord rangeHandle, CBitmap* handle, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0), int32_t style = kLeft);
  CView* newCopy() const override { return new CHorizontalSlider(*this); }
};

}  // namespace VSTGUI
