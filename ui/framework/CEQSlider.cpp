/*
 * Couples a kit slider to a text label that follows its handle. Mouse input is reduced by
 * sliderButtons and passed to CSlider; setValue then places the label, and refreshLabel fetches
 * its text again after each step of a drag. Showing and hiding the label goes through its show
 * style, chosen by the label mode and switched by hover. The slider holds one reference to the
 * label from construction to destruction, and the container holds another once the label is added.
 */
#include "ui/framework/CEQSlider.h"

#include <cmath>
#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CViewContainer.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/ModifierMasks.h"

using namespace VSTGUI;

CRect sliderLabelRect(const CRect& slider, bool vertical, CCoord range, const CPoint& handleOffset,
                      CCoord handleHeight, float v) {
  const double t = std::isnan(v) ? 0.0 : std::fmin(std::fmax(double(v), 0.0), 1.0);
  if (vertical) {
    // Larger values stand higher, hence 1 - t. With top 10, range 100 and offset 0, a value of
    // 0.25 gives 10 + 74 = 84.
    const auto y = slider.top + static_cast<CCoord>(double(range) * (1.0 - t) + handleOffset.v - 1);
    return CRect(slider.left - kSliderLabelWidth, y, slider.left, y + kSliderLabelHeight);
  }
  // The label changes sides past the middle. With left 100, range 120 and offset 0, a value of 0.5
  // gives 100 + 60 + 13 = 173, and 0.75 gives 100 + 90 - 28 = 162.
  const auto x =
      slider.left + static_cast<CCoord>(double(range) * t + handleOffset.h) + (t <= 0.5 ? 13 : -28);
  const auto y = slider.top + static_cast<CCoord>(double(handleHeight) * 0.5 - 9);
  return CRect(x, y, x + kSliderLabelWidth, y + kSliderLabelHeight);
}

int32_t sliderLabelShowStyle(int32_t mode) {
  switch (mode) {
    case kSliderLabelOff:
      return kShowHiddenAlways;
    case kSliderLabelHover:
      return kShowHiddenNow | kShowOnHover;
    case kSliderLabelOn:
      return 0;
    default:
      return -1;
  }
}

CButtonState sliderButtons(CButtonState buttons) {
  CButtonState out = buttons & kLButton;
  if (ModifierMasks::fineHeld(buttons)) out |= kShift;
  return out;
}

// The label shares the slider's tag, so it shows the same parameter, and its hover base of 0 keeps
// it from reporting hover. Its drawing surfaces are sized here, so this 30 x 11 must agree with
// the size sliderLabelRect returns.
CEQSlider::CEQSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& handleOffset,
                     CCoord handleRange, CBitmap* handle, CBitmap* background, CDIB* fontStrip,
                     VGEditor* editor, const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, handleOffset, handleRange, handle, background, offset, style),
      label(new CEQText(CRect(size.left + 20, size.top, size.left + 50, size.top + 11), listener, tag,
                        fontStrip, editor, 0, 0, kDisplayBoxed, false)) {
  setFreeClick(false);
  label->setShowStyle(kShowHiddenNow | kShowOnHover);
  label->setDirty(true);
}

CEQSlider::CEQSlider(const CEQSlider& other)
    : CSlider(other), label(new CEQText(*other.label)), labelMode(other.labelMode) {}

CEQSlider::~CEQSlider() { label->forget(); }

bool CEQSlider::isDirty() const { return label->isDirty() || CSlider::isDirty(); }

void CEQSlider::setLabelMode(int32_t mode) {
  labelMode = mode;
  const int32_t style = sliderLabelShowStyle(mode);
  if (style < 0) return;
  label->setShowStyle(style);
  label->setDirty(true);
}

void CEQSlider::setValue(float v) {
  CSlider::setValue(v);
  const CRect placed = sliderLabelRect(size, isVerticalStyle(), rangeHandle, offsetHandle,
                                       handle != nullptr ? handle->getHeight() : 0, value);
  // The old place is invalidated before the label moves: a vertical slider's label stands left of
  // the slider, outside the area the slider itself redraws.
  if (isVerticalStyle()) label->invalidRect(label->getViewSize());
  label->setViewSize(placed, true);
  // The hit area is separate from the view size; left behind, it would keep taking the mouse at
  // the old place.
  label->setMouseableArea(placed);
  label->setValue(value);
}

void CEQSlider::refreshLabel() { label->setValue(value); }

CMouseEventResult CEQSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
  onMouseEntered(where, buttons);
  if (ModifierMasks::resetHeld(buttons) || (buttons & kDoubleClick)) {
    checkDefaultValue(kControl | kLButton);
    refreshLabel();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  // Set before the kit sees the press, so a listener called from within it can already ask
  // isAlternateDrag.
  alternateDrag = ModifierMasks::alternateHeld(buttons);
  const CMouseEventResult result = CSlider::onMouseDown(where, sliderButtons(buttons));
  refreshLabel();
  return result;
}

CMouseEventResult CEQSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  const CMouseEventResult result = CSlider::onMouseMoved(where, sliderButtons(buttons));
  refreshLabel();
  return result;
}

CMouseEventResult CEQSlider::onMouseUp(CPoint& where, const CButtonState& buttons) {
  onMouseExited(where, buttons);
  // The kit ends the gesture its press began.
  CSlider::onMouseUp(where, sliderButtons(buttons));
  return kMouseEventHandled;
}

CMouseEventResult CEQSlider::onMouseEntered(CPoint&, const CButtonState&) {
  if (labelMode == kSliderLabelHover) {
    label->setShowStyle(kShowOnHover);
    label->setDirty(true);
  }
  return kMouseEventHandled;
}

CMouseEventResult CEQSlider::onMouseExited(CPoint& where, const CButtonState&) {
  // The pointer may cross from the slider onto its label without the label vanishing; it hides
  // only when the pointer is outside both.
  if (labelMode == kSliderLabelHover && !size.pointInside(where) &&
      !label->getViewSize().pointInside(where)) {
    label->setShowStyle(kShowHiddenNow | kShowOnHover);
    label->setDirty(true);
  }
  return kMouseEventHandled;
}

bool CEQSlider::attached(CView* parent) {
  if (!CSlider::attached(parent)) return false;
  auto* container = dynamic_cast<CViewContainer*>(parent);
  if (container != nullptr && label->getParentView() == nullptr) {
    // The container takes a reference of its own; the slider keeps its one.
    label->remember();
    // A refused label gives back the reference just taken for the container.
    if (!container->addView(label)) label->forget();
  }
  return true;
}

bool CEQSlider::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CEQSlider") == 0) || CSlider::isTypeOf(type);
}

CView* CEQSlider::newCopy() const { return new CEQSlider(*this); }
