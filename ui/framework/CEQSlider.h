#pragma once
// CEQSlider: a kit slider (no free click: a drag starts only on the handle and keeps the grab point)
// whose value label, a boxed CEQText, stands beside the handle and shows always, on hover or never. The
// reset modifier or a double-click resets it; the fine modifier drags fine; the alternate modifier is
// recorded for the editor (alternateDrag). CEQVSlider and CEQHSlider are the vertical and horizontal
// forms.
//
// The label belongs to the slider's parent once the slider is attached (it is drawn and hit there), yet
// the slider keeps a reference of its own, so whichever goes first, slider or parent, neither is left
// pointing at nothing. Before attachment the slider alone owns it.
//
// User-interface thread only; no locks.
#include <cstdint>

#include "platform/gui/CSlider.h"

class CDIB;
class CEQText;
class VGEditor;

// Label modes of a slider (the UI preference "Slider Labels": "Off", "Hover", "On").
enum SliderLabelMode : int32_t { kSliderLabelOff = 0, kSliderLabelHover = 1, kSliderLabelOn = 2 };

inline constexpr VSTGUI::CCoord kSliderLabelWidth = 30;
inline constexpr VSTGUI::CCoord kSliderLabelHeight = 11;

// The label's rectangle (30 x 11) beside the handle at value v (clamped to 0..1, NaN as 0). Horizontal: x =
// left + integer part of (range x v + handle offset x) + (13 when v <= 0.5, else -28), y = top + integer
// part of (handle height x 0.5 - 9). Vertical: from left - 30 to left, y = top + integer part of
// (range x (1 - v) + handle offset y - 1).
VSTGUI::CRect sliderLabelRect(const VSTGUI::CRect& slider, bool vertical, VSTGUI::CCoord range,
                              const VSTGUI::CPoint& handleOffset, VSTGUI::CCoord handleHeight, float v);
// The label's show style of a label mode (2 hidden, 5 hidden until hovered, 0 shown); -1 for others.
int32_t sliderLabelShowStyle(int32_t mode);
// The buttons the kit slider is given: left when pressed, Shift for the fine modifier.
VSTGUI::CButtonState sliderButtons(VSTGUI::CButtonState buttons);

class CEQSlider : public VSTGUI::CSlider {
 public:
  CEQSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
            const VSTGUI::CPoint& handleOffset, VSTGUI::CCoord handleRange, VSTGUI::CBitmap* handle,
            VSTGUI::CBitmap* background, CDIB* fontStrip, VGEditor* editor,
            const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0),
            int32_t style = VSTGUI::kLeft | VSTGUI::kHorizontal);
  // A copy has a label of its own (a copy of this one's), not yet in any container.
  CEQSlider(const CEQSlider& other);
  ~CEQSlider() override;

  bool isDirty() const override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
  // Adds the label to the same container.
  bool attached(VSTGUI::CView* parent) override;
  // Stores the value and moves the label beside the handle, showing the editor's text for the tag.
  void setValue(float value) override;

  // Stores the mode; 0, 1 and 2 also set the label's show style (others only store).
  void setLabelMode(int32_t mode);
  int32_t getLabelMode() const { return labelMode; }
  // The current drag began with the alternate modifier held.
  bool isAlternateDrag() const { return alternateDrag; }
  CEQText* getLabel() const { return label; }

  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override;

 protected:
  bool isVerticalStyle() const { return (style & VSTGUI::kVertical) != 0; }
  // The label's text after a change made by the user (the listener has the new value by then).
  void refreshLabel();

  CEQText* label;
  int32_t labelMode = kSliderLabelHover;
  bool alternateDrag = false;
};

class CEQVSlider : public CEQSlider {
 public:
  CEQVSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
             const VSTGUI::CPoint& handleOffset, VSTGUI::CCoord handleRange, VSTGUI::CBitmap* handle,
             VSTGUI::CBitmap* background, CDIB* fontStrip, VGEditor* editor,
             const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), int32_t style = 0)
      : CEQSlider(size, listener, tag, handleOffset, handleRange, handle, background, fontStrip, editor,
                  offset, style | VSTGUI::kVertical) {}
  VSTGUI::CView* newCopy() const override { return new CEQVSlider(*this); }
};

class CEQHSlider : public CEQSlider {
 public:
  CEQHSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
             const VSTGUI::CPoint& handleOffset, VSTGUI::CCoord handleRange, VSTGUI::CBitmap* handle,
             VSTGUI::CBitmap* background, CDIB* fontStrip, VGEditor* editor,
             const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), int32_t style = 0)
      : CEQSlider(size, listener, tag, handleOffset, handleRange, handle, background, fontStrip, editor,
                  offset, style | VSTGUI::kHorizontal) {}
  VSTGUI::CView* newCopy() const override { return new CEQHSlider(*this); }
};
