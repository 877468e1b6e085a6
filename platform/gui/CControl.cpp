/*
 * Holds a control's value and reports its edits to the frame and the listener. User input is
 * limited to the range, stored through the virtual setValue and reported if it changed, with
 * beginEdit and endEdit around it. openEdits_ counts the open gestures so that removal can close
 * them.
 */
#include "platform/gui/CControl.h"

#include <cmath>
#include <cstring>

#include "platform/gui/CFrame.h"

namespace VSTGUI {

int32_t CControlListener::controlModifierClicked(CControl*, CButtonState) { return 0; }
void CControlListener::controlBeginEdit(CControl*) {}
void CControlListener::controlEndEdit(CControl*) {}

CControl::CControl(const CRect& rect, CControlListener* l, int32_t t, CBitmap* bitmap)
    : CView(rect), listener(l), tag(t) {
  setBackground(bitmap);
  setDirty(true);
}

// The tracking flag and the count of open edits are not copied, so a copy made during a press
// starts with no gesture.
CControl::CControl(const CControl& other)
    : CView(other),
      listener(other.listener),
      tag(other.tag),
      value(other.value),
      oldValue(other.oldValue),
      defaultValue(other.defaultValue),
      vmin(other.vmin),
      vmax(other.vmax),
      wheelInc(other.wheelInc) {}

CControl::~CControl() = default;

void CControl::draw(CDrawContext* context) { CView::draw(context); }

void CControl::setDirty(bool state) {
  CView::setDirty(state);
  if (!state) oldValue = value;
}

// setValue only stores the number; this comparison is what makes the change count as dirty.
bool CControl::isDirty() const { return CView::isDirty() || oldValue != value; }

void CControl::bounceValue() {
  // NaN compares false with everything and would pass both tests below; images are picked by value, so it
  // becomes the minimum.
  if (std::isnan(value)) value = vmin;
  if (value > vmax) value = vmax;
  if (value < vmin) value = vmin;
}

bool CControl::setValueFromUser(float newValue) {
  if (std::isnan(newValue) || newValue < vmin) newValue = vmin;
  if (newValue > vmax) newValue = vmax;
  const float old = value;
  setValue(newValue);
  // Compares what setValue left behind, which an override may have altered. At a maximum of 1, an
  // input of 1.3 becomes 1 and is not reported.
  if (value == old) return false;
  if (CControlListener* l = getListener()) l->valueChanged(this);
  return true;
}

void CControl::wheelStep(float distance) {
  float next = value + distance * wheelInc;
  if (std::isnan(next) || next < vmin) next = vmin;
  if (next > vmax) next = vmax;
  // Limited and compared before beginEdit, so a turn against the end of the range opens no empty
  // gesture.
  if (next == value) return;
  beginEdit();
  setValueFromUser(next);
  endEdit();
}

void CControl::beginTracking() {
  // Set before beginEdit, whose callbacks may remove the control and clear the flag again.
  tracking = true;
  beginEdit();
}

bool CControl::endTracking() {
  if (!tracking) return false;
  tracking = false;
  endEdit();
  return true;
}

bool CControl::checkDefaultValue(CButtonState buttons) {
  if (buttons != (kControl | kLButton)) return false;
  beginEdit();
  setValue(getDefaultValue());
  if (isDirty() && getListener() != nullptr) getListener()->valueChanged(this);
  endEdit();
  return true;
}

void CControl::beginEdit() {
  // Counted before the callbacks, so a removal inside one of them closes this gesture too.
  ++openEdits_;
  if (parentFrame != nullptr) parentFrame->beginEdit(tag);
  if (CControlListener* l = getListener()) l->controlBeginEdit(this);
}

void CControl::endEdit() {
  if (openEdits_ == 0 && !attachedFlag) return;
  // Lowered before the callbacks, so a removal from inside them does not end the same gesture
  // twice.
  if (openEdits_ > 0) --openEdits_;
  if (CControlListener* l = getListener()) l->controlEndEdit(this);
  if (parentFrame != nullptr) parentFrame->endEdit(tag);
}

bool CControl::removed(CView* parent) {
  if (!attachedFlag) return false;
  tracking = false;
  while (openEdits_ > 0) endEdit();
  return CView::removed(parent);
}

bool CControl::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CControl") == 0) || CView::isTypeOf(type);
}

CView* CControl::newCopy() const { return new CControl(*this); }

}  // namespace VSTGUI
