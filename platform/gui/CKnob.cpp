/*
 * Turns drags, wheel turns and a stored value into a knob position and draws it, as a handle on a
 * circle or as one image of a strip. Two free functions convert between a normalised value and an
 * angle, and handle drawing and circular dragging both go through them, so handle and pointer
 * agree. A press records the anchor point, its value and the pointer's angle; moves work from
 * these, and the release ends the tracking that moves depend on. CAnimKnob inherits the input
 * handling and swaps the drawing.
 */
#include "platform/gui/CKnob.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/VSTGUIEditorInterface.h"

namespace VSTGUI {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStartDegrees = 225.0;
constexpr double kRangeDegrees = 270.0;

// v grows downwards, so cy - where.v makes the angle run counter-clockwise. A pointer exactly on
// the centre gives 0, the same as pointing right.
double pointerAngle(const CRect& size, const CPoint& where) {
  const double cx = size.left + size.width() / 2.0;
  const double cy = size.top + size.height() / 2.0;
  return std::atan2(cy - where.v, where.h - cx);
}

}  // namespace

// NaN is replaced first because clamp would let it through. Half way, 0.5, gives 225 - 135 = 90
// degrees, straight up.
double knobAngleOfValue(float normalised) {
  double t = std::isnan(normalised) ? 0.0 : normalised;
  t = std::clamp(t, 0.0, 1.0);
  return (kStartDegrees - kRangeDegrees * t) * kPi / 180.0;
}

float knobValueOfAngle(double angle) {
  if (!std::isfinite(angle)) return 0.f;
  // Degrees travelled clockwise from the minimum: pointing left (180) gives 45, so 45 / 270 =
  // 0.167. In the gap, -60 degrees gives 285 and snaps to 1, while -100 gives 325 and snaps to 0.
  // fmod keeps the sign, so angles above 225 need the extra turn.
  double d = std::fmod(kStartDegrees - angle * 180.0 / kPi, 360.0);
  if (d < 0) d += 360.0;
  if (d <= kRangeDegrees) return float(d / kRangeDegrees);
  // The gap below the centre: the nearer end.
  return d < kRangeDegrees + (360.0 - kRangeDegrees) / 2 ? 1.f : 0.f;
}

// ---- CKnob -------------------------------------------------------------------------------------------

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background), backgroundOffset(offset) {
  setHandleBitmap(handle);
}

CKnob::CKnob(const CKnob& other)
    : CControl(other),
      backgroundOffset(other.backgroundOffset),
      zoomFactor(other.zoomFactor),
      inset(other.inset),
      colorHandle(other.colorHandle),
      colorShadowHandle(other.colorShadowHandle) {
  // Set through the setter, not copied as a pointer, so that the copy's assignBitmap call pairs
  // with the one in its destructor. The drag fields keep their defaults: a copy starts with no
  // drag.
  setHandleBitmap(other.handle);
}

CKnob::~CKnob() { assignBitmap(handle, nullptr); }

void CKnob::setHandleBitmap(CBitmap* bitmap) {
  if (bitmap == handle) return;
  assignBitmap(handle, bitmap);
  setDirty(true);
}

float CKnob::normalised() const {
  // Written as a negation so that an empty range and NaN bounds are both caught before the
  // division.
  if (!(vmax > vmin) || std::isnan(value)) return 0.f;
  return (value - vmin) / (vmax - vmin);
}

int32_t CKnob::knobMode() const {
  const VSTGUIEditorInterface* editor = getEditor();
  return editor != nullptr ? editor->getKnobMode() : kLinearMode;
}

CPoint CKnob::handlePoint() const {
  const CCoord cx = size.left + size.width() / 2;
  const CCoord cy = size.top + size.height() / 2;
  // The circle shrinks by half the handle's longer side to keep the bitmap inside the inset. A 40
  // x 40 knob with inset 3 and a 10 x 10 handle has radius 20 - 3 - 5 = 12. Below zero it stays at
  // the centre instead of crossing to the opposite side.
  double radius = std::min(size.width(), size.height()) / 2.0 - inset;
  if (handle != nullptr) radius -= std::max(handle->getWidth(), handle->getHeight()) / 2.0;
  if (radius < 0) radius = 0;
  const double a = knobAngleOfValue(normalised());
  return CPoint(cx + CCoord(std::lround(std::cos(a) * radius)),
                cy - CCoord(std::lround(std::sin(a) * radius)));
}

void CKnob::draw(CDrawContext* context) {
  if (background != nullptr) background->draw(context, size, backgroundOffset);
  drawHandle(context);
  setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context) {
  const CPoint p = handlePoint();
  if (handle != nullptr) {
    const CCoord w = handle->getWidth(), h = handle->getHeight();
    handle->draw(context, CRect(p.h - w / 2, p.v - h / 2, p.h - w / 2 + w, p.v - h / 2 + h));
    return;
  }
  const CPoint centre(size.left + size.width() / 2, size.top + size.height() / 2);
  const CColor saved = context->getFrameColor();
  context->setFrameColor(colorShadowHandle);
  context->drawLine(CPoint(centre.h + 1, centre.v + 1), CPoint(p.h + 1, p.v + 1));
  context->setFrameColor(colorHandle);
  context->drawLine(centre, p);
  context->setFrameColor(saved);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // Tested before tracking begins, so a reset starts no drag.
  if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  beginTracking();
  fine = (buttons & kShift) != 0;
  anchor = lastPoint = where;
  anchorValue = value;
  lastAngle = pointerAngle(size, where);
  if (knobMode() == kCircularMode) setValueFromUser(vmin + knobValueOfAngle(lastAngle) * (vmax - vmin));
  return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!tracking || !(buttons & kLButton)) return kMouseEventHandled;
  const bool nowFine = (buttons & kShift) != 0;
  if (nowFine != fine) {
    // A new stretch from the last point: the change of speed neither makes the value jump nor loses the
    // travel since that point.
    fine = nowFine;
    anchor = lastPoint;
    anchorValue = value;
  }
  lastPoint = where;
  // A zoom factor of zero or less counts as 1, which avoids dividing by zero or reversing the
  // drag.
  const double divisor = fine && zoomFactor > 0 ? zoomFactor : 1.0;
  const double span = double(vmax) - vmin;
  const double angle = pointerAngle(size, where);
  switch (knobMode()) {
    case kCircularMode:
      setValueFromUser(float(vmin + knobValueOfAngle(angle) * span));
      break;
    case kRelativCircularMode: {
      double turn = angle - lastAngle;
      // The angle jumps between pi and -pi left of the centre. Going from 170 to -170 degrees
      // reads as -340 and becomes +20, a small counter-clockwise turn.
      if (turn > kPi) turn -= 2 * kPi;
      if (turn <= -kPi) turn += 2 * kPi;
      // Clockwise (the angle falling) raises the value.
      setValueFromUser(float(value - turn * 180.0 / kPi / kRangeDegrees * span / divisor));
      break;
    }
    default: {
      // Measured from the anchor, not from the last move: 40 pixels up is 40 / 200 = 0.2 of the
      // range, or 0.02 when fine at zoom 10. Travel past an end must be undone before the value
      // moves again.
      const double travel = double(anchor.v - where.v) / (kKnobLinearRange * divisor);
      setValueFromUser(float(anchorValue + travel * span));
      break;
    }
  }
  lastAngle = angle;
  return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const CButtonState&) {
  endTracking();
  return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, const float& distance, const CButtonState&) {
  if (!getMouseEnabled()) return false;
  wheelStep(distance);
  // A turn during a drag (a frame may deliver one) stays: the drag goes on from the new value.
  if (tracking) {
    // Linear moves start from anchorValue, so with the old anchor the next one would drop the
    // wheel's change.
    anchor = lastPoint;
    anchorValue = value;
  }
  return true;
}

bool CKnob::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CKnob") == 0) || CControl::isTypeOf(type);
}

CView* CKnob::newCopy() const { return new CKnob(*this); }

// ---- CAnimKnob ---------------------------------------------------------------------------------------

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                     const CPoint& offset)
    : CAnimKnob(size, listener, tag, imagesIn(background, size.height()), size.height(), background, offset) {
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t images,
                     CCoord imageHeight, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset),
      IMultiBitmapControl(imageHeight, images, offset) {}

CAnimKnob::CAnimKnob(const CAnimKnob& other)
    : CKnob(other), IMultiBitmapControl(other), inverseBitmap(other.inverseBitmap) {}

int32_t CAnimKnob::imageIndex() const {
  const int32_t index = subImageIndex(value, vmin, vmax, subPixmaps);
  // -1 (no image) must skip the inversion: with 31 images it would become 31, one past the last.
  return index >= 0 && inverseBitmap ? subPixmaps - 1 - index : index;
}

void CAnimKnob::draw(CDrawContext* context) {
  drawImage(context, background, size, imageIndex());
  setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CAnimKnob") == 0) || CKnob::isTypeOf(type);
}

CView* CAnimKnob::newCopy() const { return new CAnimKnob(*this); }

}  // namespace VSTGUI
