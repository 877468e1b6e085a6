#pragma once
// The kit's buttons, each drawn from a strip of two images (off, then on; see IMultiBitmapControl) chosen
// by the value: the on image once the value is in the upper half of its range.
//
// - CKickButton: momentary. The value is the maximum while the button is held with the pointer inside it
//   and the minimum otherwise; the listener hears of each change; one edit gesture from press to release.
// - CMovieButton: a two-state button. The press begins the edit and toggles; while held, the pointer
//   outside shows the old value again and back inside the new one; the release ends the edit and keeps what
//   shows.
// - COnOffButton: a click toggles (begin, change, end at once). Without bitmap and parent it also serves as
//   a plain message carrier: code sets its tag and value and hands it to a listener.
//
// Toggling turns a value in the upper half into the minimum and any other into the maximum. Only the left
// button presses; other buttons are not handled. "Inside" is the control's rectangle, right and bottom
// edges outside. The image height defaults to the control's height.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CControl.h"
#include "platform/gui/IMultiBitmapControl.h"

namespace VSTGUI {

// Whether a value shows the on image of a two-image strip.
bool isOnValue(float value, float vmin, float vmax);

class CKickButton : public CControl, public IMultiBitmapControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));
  CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint(0, 0));
  CKickButton(const CKickButton& other);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

 protected:
};

class CMovieButton : public CControl, public IMultiBitmapControl {
 public:
  CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
               const CPoint& offset = CPoint(0, 0));
  CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
               CBitmap* background, const CPoint& offset = CPoint(0, 0));
  CMovieButton(const CMovieButton& other);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

 protected:
  float entryValue = 0.f;  // the value when the press began
};

class COnOffButton : public CControl, public IMultiBitmapControl {
 public:
  // `style` is kept for the layout and has no effect of its own.
  COnOffButton(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
               CBitmap* background = nullptr, int32_t style = 0);
  COnOffButton(const COnOffButton& other);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

  int32_t getStyle() const { return style; }
  void setStyle(int32_t s) { style = s; }

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

 protected:
  int32_t style = 0;
};

}  // namespace VSTGUI
