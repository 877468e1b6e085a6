#include "platform/gui/CButtons.h"

#include <cstring>

namespace VSTGUI {

namespace {

bool named(const char* type, const char* name) { return type != nullptr && std::strcmp(type, name) == 0; }

}  // namespace

bool isOnValue(float value, float vmin, float vmax) { return subImageIndex(value, vmin, vmax, 2) == 1; }

// ---- CKickButton -------------------------------------------------------------------------------------

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         const CPoint& offset)
    : CKickButton(size, listener, tag, size.height(), background, offset) {}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord imageHeight,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background) {
  heightOfOneImage = imageHeight;
  subPixmaps = 2;
  this->offset = offset;
}

CKickButton::CKickButton(const CKickButton& other) : CControl(other), IMultiBitmapControl(other) {}

void CKickButton::draw(CDrawContext* context) {
  drawImage(context, background, size, isOnValue(value, vmin, vmax) ? 1 : 0);
  setDirty(false);
}

void CKickButton::report(float newValue) {
  if (value == newValue) return;
  value = newValue;
  if (listener != nullptr) listener->valueChanged(this);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  tracking = true;
  beginEdit();
  report(size.pointInside(where) ? vmax : vmin);
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState&) {
  if (tracking) report(size.pointInside(where) ? vmax : vmin);
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&) {
  if (!tracking) return kMouseEventHandled;
  tracking = false;
  report(vmin);
  endEdit();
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
    : CControl(size, listener, tag, background) {
  heightOfOneImage = imageHeight;
  subPixmaps = 2;
  this->offset = offset;
}

CMovieButton::CMovieButton(const CMovieButton& other) : CControl(other), IMultiBitmapControl(other) {}

void CMovieButton::draw(CDrawContext* context) {
  drawImage(context, background, size, isOnValue(value, vmin, vmax) ? 1 : 0);
  setDirty(false);
}

CMouseEventResult CMovieButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  tracking = true;
  entryValue = value;
  beginEdit();
  return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const CButtonState&) {
  if (!tracking) return kMouseEventHandled;
  const float toggled = isOnValue(entryValue, vmin, vmax) ? vmin : vmax;
  const float shown = size.pointInside(where) ? toggled : entryValue;
  if (shown != value) {
    value = shown;
    if (listener != nullptr) listener->valueChanged(this);
  }
  return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseUp(CPoint&, const CButtonState&) {
  if (!tracking) return kMouseEventHandled;
  tracking = false;
  endEdit();
  return kMouseEventHandled;
}

bool CMovieButton::isTypeOf(const char* type) const {
  return named(type, "CMovieButton") || CControl::isTypeOf(type);
}

CView* CMovieButton::newCopy() const { return new CMovieButton(*this); }

// ---- COnOffButton ------------------------------------------------------------------------------------

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           int32_t style)
    : CControl(size, listener, tag, background), style(style) {
  heightOfOneImage = size.height();
  subPixmaps = 2;
}

COnOffButton::COnOffButton(const COnOffButton& other)
    : CControl(other), IMultiBitmapControl(other), style(other.style) {}

void COnOffButton::draw(CDrawContext* context) {
  drawImage(context, background, size, isOnValue(value, vmin, vmax) ? 1 : 0);
  setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginEdit();
  value = isOnValue(value, vmin, vmax) ? vmin : vmax;
  if (listener != nullptr) listener->valueChanged(this);
  endEdit();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::isTypeOf(const char* type) const {
  return named(type, "COnOffButton") || CControl::isTypeOf(type);
}

CView* COnOffButton::newCopy() const { return new COnOffButton(*this); }

}  // namespace VSTGUI
