/*
 * Feeds mouse input on a band knob to the kit knob and draws the strip frame that matches the
 * value. Presses, moves and releases pass through knobButtons before CKnob sees them, while resets
 * and wheel turns are handled here. Hover reports use the control itself as the message: tag and
 * value are switched for one listener call and then put back.
 */
#include "ui/framework/CEQKnob.h"

#include <cmath>
#include <cstring>

#include "platform/gui/CBitmap.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/framework/ValueText.h"

using namespace VSTGUI;

int32_t knobFrameOfValue(float value) {
  const float v = std::isnan(value) ? 0.0f : std::fmin(std::fmax(value, 0.0f), 1.0f);
  // The cast drops the fraction towards zero: 0.25 gives -67.5, then -67, then frame 293; 0.5
  // gives frame 0 and 1 gives frame 135.
  const auto angle = static_cast<int32_t>((v - 0.5f) * 270.0f);
  return angle < 0 ? angle + 360 : angle;
}

CButtonState knobButtons(CButtonState buttons) {
  // Starting from zero drops the other bits, so Control or the middle button does not reach the
  // kit knob's drag handling.
  CButtonState out = 0;
  if (buttons & kLButton) out |= kLButton;
  if (buttons & kRButton) out |= kLButton | kShift;
  if (ModifierMasks::fineHeld(buttons)) out |= kShift;
  return out;
}

CEQKnob::CEQKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t hoverBase, int32_t band,
                 CBitmap* knobImage)
    : CKnob(size, listener, tag, nullptr, nullptr),
      ownTag(tag),
      hoverTag(hoverBase + band),
      band(band),
      knobImage(knobImage) {
  setZoomFactor(10.0f);
}

CEQKnob::CEQKnob(const CEQKnob& other)
    : CKnob(other),
      CHighlightControl(other),
      nControlMouse(other),
      ownTag(other.ownTag),
      hoverTag(other.hoverTag),
      band(other.band),
      knobImage(other.knobImage) {
  cursorHidden = false;
}

CEQKnob::~CEQKnob() {
  // A knob taken down in the middle of a drag gives the cursor back.
  setCursorVisible(true, false);
}

void CEQKnob::draw(CDrawContext* context) {
  if (knobImage != nullptr)
    knobImage->draw(context, size, CPoint(0, knobFrameOfValue(value) * kKnobFrameHeight));
  drawHighlight(context, size);
  setDirty(false);
}

void CEQKnob::reportHover(bool on) {
  if (listener == nullptr) return;
  const float kept = value;
  tag = hoverTag;
  value = on ? 1.0f : 0.0f;
  listener->valueChanged(this);
  // The tag comes back from ownTag, not from a saved local, so ownTag has to follow each setTag.
  tag = ownTag;
  value = kept;
}

void CEQKnob::setTag(int32_t t) {
  CKnob::setTag(t);
  ownTag = t;
}

CMouseEventResult CEQKnob::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (buttons & kApple) return kMouseEventNotImplemented;
  onMouseEntered(where, buttons);
  if ((buttons & kDoubleClick) || ((buttons & kLButton) && (ModifierMasks::resetHeld(buttons) ||
                                                            ModifierMasks::alternateHeld(buttons)))) {
    // The kit's default check is given a fixed Control and left click, whichever of the accepted
    // gestures led here.
    checkDefaultValue(kControl | kLButton);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  const CMouseEventResult result = CKnob::onMouseDown(where, knobButtons(buttons));
  if (result == kMouseEventHandled) setCursorVisible(false, true);
  return result;
}

CMouseEventResult CEQKnob::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  return CKnob::onMouseMoved(where, knobButtons(buttons));
}

CMouseEventResult CEQKnob::onMouseUp(CPoint& where, const CButtonState& buttons) {
  onMouseExited(where, buttons);
  setCursorVisible(true, true);
  // The kit ends the gesture its press began.
  CKnob::onMouseUp(where, knobButtons(buttons));
  return kMouseEventHandled;
}

CMouseEventResult CEQKnob::onMouseEntered(CPoint&, const CButtonState&) {
  reportHover(true);
  return kMouseEventHandled;
}

CMouseEventResult CEQKnob::onMouseExited(CPoint&, const CButtonState&) {
  reportHover(false);
  return kMouseEventHandled;
}

bool CEQKnob::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  if (!getMouseEnabled() || !insideEdgesInclusive(size, where)) return false;
  value = wheelStepValue(value, distance, wheelInc, ModifierMasks::fineHeld(buttons));
  bounceValue();
  if (isDirty() && listener != nullptr) {
    beginEdit();
    listener->valueChanged(this);
    endEdit();
  }
  // A turn during a drag stays: the drag goes on from the new value.
  if (tracking) {
    // Point and value move together. If a drag from 0.4 has reached 0.6 and the wheel makes it
    // 0.7, a new anchor value with the old anchor point would count the dragged 0.2 again and jump
    // to 0.9.
    anchor = lastPoint;
    anchorValue = value;
  }
  return true;
}

void CEQKnob::looseFocus() { setCursorVisible(true, true); }

bool CEQKnob::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CEQKnob") == 0) || CKnob::isTypeOf(type);
}

CView* CEQKnob::newCopy() const { return new CEQKnob(*this); }
