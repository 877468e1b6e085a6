/*
 * Draws two-image buttons and turns left-button presses into value changes. In each draw and
 * toggle isOnValue decides which half of the range the value is in, so picture and toggle go by
 * the same test. Presses change the value through CControl::setValueFromUser, which limits it and
 * tells the listener only of real changes. The kick and movie buttons hold one edit gesture open
 * from press to release with beginTracking and endTracking, while the on/off button opens and
 * closes its gesture inside the press.
 */
#include "platform/gui/CButtons.h"

#include <cstring>

namespace VSTGUI {

namespace {

bool named(const char* type, const char* name) { return type != nullptr && std::strcmp(type, name) == 0; }

}  // namespace

// Asks for the image index of a strip of two, where index 1 is the on image.
bool isOnValue(float value, float vmin, float vmax) { return subImageIndex(value, vmin, vmax, 2) == 1; }

// ---- CKickButton -------------------------------------------------------------------------------------

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         const CPoint& offset)
    : CKickButton(size, listener, tag, size.height(), background, offset) {}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord imageHeight,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), IMultiBitmapControl(imageHeight, 2, offset) {}

CKickButton::CKickButton(const CKickButton& other) : CControl(other), IMultiBitmapControl(other) {}

void CKickButton::draw(CDrawContext* context) {
  drawImage(context, background, size, isOnValue(value, vmin, vmax) ? 1 : 0);
  // Clearing the dirty state also records the value as the one last shown, so the control stays
  // clean until the value changes again.
  setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginTracking();
  // The gesture is already open here, so the listener hears of the change between its begin and
  // its end.
  setValueFromUser(size.pointInside(where) ? vmax : vmin);
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState&) {
  if (tracking) setValueFromUser(size.pointInside(where) ? vmax : vmin);
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&) {
  // The value returns to the minimum before endTracking, which keeps that change inside the
  // gesture. If the control was removed while pressed, tracking is already false and neither call
  // does anything.
  if (tracking) setValueFromUser(vmin);
  endTracking();
  return kMouseEventHandled;
}

bool CKickButton::isTypeOf(const char* type) const {
  return named(type, "CKickButton") || CControl::isTypeOf(type);
}

CView* CKickButton::newCopy() const { return new CKickButton(*this); }

// ---- CMovieButton ------------------------------------------------------------------------------------

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           const CPoint& offset)
    : CMovieButton(size, listener, tag, size.height(), background, offset) {}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord imageHeight,
                           CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), IMultiBitmapControl(imageHeight, 2, offset) {}

// entryValue is not copied: each press sets it before onMouseMoved reads it.
CMovieButton::CMovieButton(const CMovieButton& other) : CControl(other), IMultiBitmapControl(other) {}

void CMovieButton::draw(CDrawContext* context) {
  drawImage(context, background, size, isOnValue(value, vmin, vmax) ? 1 : 0);
  setDirty(false);
}

CMouseEventResult CMovieButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // Must be stored before onMouseMoved runs, because that call already changes the value.
  entryValue = value;
  beginTracking();
  return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const CButtonState&) {
  // Also covers a press whose beginEdit led to the removal of the control: tracking is false again
  // and the value stays as it was.
  if (!tracking) return kMouseEventHandled;
  // Worked out from the value at the press, not the current one, so repeated moves do not flip it
  // back and forth. In a range of 0 to 1, a press at 0.2 gives 1 inside and 0.2 again outside.
  const float toggled = isOnValue(entryValue, vmin, vmax) ? vmin : vmax;
  setValueFromUser(size.pointInside(where) ? toggled : entryValue);
  return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseUp(CPoint&, const CButtonState&) {
  // The value is left alone, since the press or the last move has already set it.
  endTracking();
  return kMouseEventHandled;
}

bool CMovieButton::isTypeOf(const char* type) const {
  return named(type, "CMovieButton") || CControl::isTypeOf(type);
}

CView* CMovieButton::newCopy() const { return new CMovieButton(*this); }

// ---- COnOffButton ------------------------------------------------------------------------------------

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           int32_t style)
    : CControl(size, listener, tag, background),
      IMultiBitmapControl(size.height(), 2, CPoint(0, 0)),
      style(style) {}

COnOffButton::COnOffButton(const COnOffButton& other)
    : CControl(other), IMultiBitmapControl(other), style(other.style) {}

void COnOffButton::draw(CDrawContext* context) {
  drawImage(context, background, size, isOnValue(value, vmin, vmax) ? 1 : 0);
  setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginEdit();
  setValueFromUser(isOnValue(value, vmin, vmax) ? vmin : vmax);
  endEdit();
  // The gesture is complete by now, so no move or release is asked for and tracking is never set.
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::isTypeOf(const char* type) const {
  return named(type, "COnOffButton") || CControl::isTypeOf(type);
}

CView* COnOffButton::newCopy() const { return new COnOffButton(*this); }

}  // namespace VSTGUI
