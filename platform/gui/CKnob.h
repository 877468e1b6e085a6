#pragma once
// Knobs. A CKnob draws its background (from `offset` in the bitmap) and a handle on the circle of its
// value: value 0 at the lower left (225 degrees, counter-clockwise from the right), rising clockwise over
// the top to the lower right (-45 degrees) at the maximum, 270 degrees in all. The handle is the handle
// bitmap centred on that point, or without one a line from the centre (white over a dark shadow).
//
// Dragging follows the knob mode of the frame's editor (linear when there is none):
// - linear: vertical only; moving up raises the value, kKnobLinearRange pixels for the whole range;
// - circular: the value is the angle of the pointer round the centre (the gap at the bottom snaps to the
//   nearer end);
// - relative circular: the value turns by the angle the pointer turns.
// Shift (fine) divides the linear and relative movement by the zoom factor (10 unless set); pressing or
// letting go of Shift mid-drag carries on from where the value stands, without a jump (the travel since
// the last move counts at the new speed). Control + left resets to the default. The press begins the edit
// and the release ends it; the value is kept in its range and the listener hears of each change. The wheel
// adds distance x wheel increment, each turn that changes the value one gesture of its own (begin, change,
// end); a turn during a drag is kept, the drag going on from the new value.
//
// CAnimKnob: the same control drawn as one image of a strip (IMultiBitmapControl) chosen by the value, the
// last image at the maximum (or the first, inverted). Built from the rectangle alone, one image is the
// control's height and the strip holds as many as the background has.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CControl.h"
#include "platform/gui/IMultiBitmapControl.h"

namespace VSTGUI {

// Pixels of vertical movement over the whole range in linear mode.
inline constexpr CCoord kKnobLinearRange = 200;

// The angle (radians, counter-clockwise from the right) of a normalised value, clamped to 0..1.
double knobAngleOfValue(float normalised);
// The normalised value of a pointer angle (radians, any turn); the gap below the centre goes to the
// nearer end.
float knobValueOfAngle(double angle);

class CKnob : public CControl {
 public:
  CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
        const CPoint& offset = CPoint(0, 0));
  CKnob(const CKnob& other);
  ~CKnob() override;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  using CControl::onWheel;

  virtual void setZoomFactor(float factor) { zoomFactor = factor; }
  float getZoomFactor() const { return zoomFactor; }
  virtual void setHandleBitmap(CBitmap* bitmap);
  CBitmap* getHandleBitmap() const { return handle; }
  // Pixels between the rectangle's edge and the handle's circle.
  virtual void setInsetValue(CCoord inset) { this->inset = inset; }
  CCoord getInsetValue() const { return inset; }
  virtual void setColorHandle(const CColor& color) { colorHandle = color; }
  virtual void setColorShadowHandle(const CColor& color) { colorShadowHandle = color; }
  const CPoint& getBackgroundOffset() const { return backgroundOffset; }

  // The handle's point for the current value, in the parent's coordinates.
  CPoint handlePoint() const;

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

 protected:
  // Draws the handle for the current value.
  void drawHandle(CDrawContext* context);
  float normalised() const;
  int32_t knobMode() const;

  CPoint backgroundOffset;
  CBitmap* handle = nullptr;
  float zoomFactor = 10.f;
  CCoord inset = 3;
  CColor colorHandle = kWhiteCColor;
  CColor colorShadowHandle = MakeCColor(40, 40, 40);

  // The drag: where and at which value the current stretch began, and whether it is fine.
  bool fine = false;
  CPoint anchor;
  CPoint lastPoint;
  float anchorValue = 0.f;
  double lastAngle = 0.;
};

class CAnimKnob : public CKnob, public IMultiBitmapControl {
 public:
  CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
            const CPoint& offset = CPoint(0, 0));
  CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
            CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  CAnimKnob(const CAnimKnob& other);

  void draw(CDrawContext* context) override;
  void setInverseBitmap(bool state) { inverseBitmap = state; }
  bool getInverseBitmap() const { return inverseBitmap; }
  // The image the current value shows (-1: none).
  int32_t imageIndex() const;

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

 protected:
  bool inverseBitmap = false;
};

}  // namespace VSTGUI
