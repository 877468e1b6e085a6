#pragma once
// CEQKnob: a band knob drawn from a strip of 360 frames of 30 pixels height, one per degree of pointer
// angle. The kit knob does the dragging, with Shift as its fine speed (a tenth, zoom factor 10): the left
// button drags, the right button drags fine, and so does the fine modifier. A double-click, or a left
// click with the reset or the alternate modifier, resets to the default. The cursor is hidden for the
// length of a drag and comes back where the drag began. Hover reports go to the listener under
// hover base + band with 1 and 0; the wheel steps by the control's increment.
//
// User-interface thread only; no locks. Drawing allocates nothing.
#include <cstdint>

#include "platform/gui/CKnob.h"
#include "ui/framework/ControlBase.h"

// The knob strip of the band widgets: 360 frames of 30 x 30 stacked downwards.
inline constexpr int32_t kKnobStripResource = 700;
inline constexpr int32_t kKnobFrameHeight = 30;

// The strip frame of a value: angle = integer part of (v - 0.5) x 270 (so -135..135), plus 360 when
// negative. The value is taken as clamped to 0..1, NaN as 0, so the frame always lies in the strip.
int32_t knobFrameOfValue(float value);
// The buttons the kit knob is given: left for left, left + Shift for right, Shift for the fine modifier.
VSTGUI::CButtonState knobButtons(VSTGUI::CButtonState buttons);

class CEQKnob : public VSTGUI::CKnob, public CHighlightControl, public nControlMouse {
 public:
  // `knobImage` is not owned (the bitmap cache's strip).
  CEQKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, int32_t hoverBase,
          int32_t band, VSTGUI::CBitmap* knobImage);
  CEQKnob(const CEQKnob& other);
  ~CEQKnob() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  using VSTGUI::CKnob::onWheel;
  void looseFocus() override;
  void setTag(int32_t tag) override;

  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override;

  int32_t getHoverTag() const { return hoverTag; }
  int32_t getBand() const { return band; }
  VSTGUI::CBitmap* getKnobImage() const { return knobImage; }

 protected:
  void reportHover(bool on);

  int32_t ownTag;
  int32_t hoverTag;
  int32_t band;
  VSTGUI::CBitmap* knobImage;
};
