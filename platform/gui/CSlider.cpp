/*
 * Maps a value to a handle position and back, and turns drags and wheel turns into value changes.
 * sliderHandleRect and sliderValueAt are the two directions of that mapping; both work on the
 * SliderGeometry built by geometry(), so drawing, hit testing and dragging agree on where the
 * handle is. A press that starts a drag records grab, anchor, lastPoint and fine; moves derive the
 * value from them, and a change of Shift or a wheel turn during the drag sets the reference points
 * anew.
 */
#include "platform/gui/CSlider.h"

#include <cmath>
#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

namespace VSTGUI {

namespace {

// A style holding both direction bits comes out with `own` alone.
int32_t withDirection(int32_t style, int32_t own, int32_t other) { return (style | own) & ~other; }

}  // namespace

CRect sliderHandleRect(const SliderGeometry& g, float normalised) {
  // NaN is caught first because clamp would let it through into the cast below.
  double t = std::isnan(normalised) ? 0.0 : std::clamp(double(normalised), 0.0, 1.0);
  // Vertical sliders have 0 at the bottom unless reversed, horizontal ones at the left.
  if (g.vertical != g.reversed) t = 1.0 - t;
  // A vertical slider with range 100 at 0.25 has t turned to 0.75, so the handle sits 75 below its
  // top position.
  const auto travel = static_cast<CCoord>(g.range * t);
  const CCoord x = g.size.left + g.offsetHandle.h + (g.vertical ? 0 : travel);
  const CCoord y = g.size.top + g.offsetHandle.v + (g.vertical ? travel : 0);
  return CRect(x, y, x + g.handleWidth, y + g.handleHeight);
}

float sliderValueAt(const SliderGeometry& g, const CPoint& corner, float fallback) {
  // With no travel every position means the same, and the division below would be by zero.
  if (g.range == 0) return fallback;
  const double along =
      g.vertical ? corner.v - g.size.top - g.offsetHandle.v : corner.h - g.size.left - g.offsetHandle.h;
  const double f = along / g.range;
  return float(g.vertical != g.reversed ? 1.0 - f : f);
}

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                 CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag,
              (style & kVertical) ? CPoint(0, minPos - size.top) : CPoint(minPos - size.left, 0),
              maxPos - minPos, handle, background, offset, style) {}

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                 CCoord rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset,
                 int32_t style)
    : CControl(size, listener, tag, background),
      offset(offset),
      offsetHandle(offsetHandle),
      rangeHandle(rangeHandle),
      style(style) {
  // handle is still null here, so a non-null bitmap passes setHandle's comparison and is taken
  // over through assignBitmap.
  setHandle(handle);
}

// The drag fields are left at their defaults, so a copy does not take over the grab or anchor of a
// drag in progress.
CSlider::CSlider(const CSlider& other)
    : CControl(other),
      offset(other.offset),
      offsetHandle(other.offsetHandle),
      rangeHandle(other.rangeHandle),
      style(other.style),
      freeClick(other.freeClick),
      zoomFactor(other.zoomFactor) {
  setHandle(other.handle);
}

CSlider::~CSlider() { assignBitmap(handle, nullptr); }

void CSlider::setHandle(CBitmap* bitmap) {
  if (bitmap == handle) return;
  assignBitmap(handle, bitmap);
  setDirty(true);
}

SliderGeometry CSlider::geometry() const {
  SliderGeometry g;
  g.size = size;
  g.offsetHandle = offsetHandle;
  g.range = rangeHandle;
  g.handleWidth = handle != nullptr ? handle->getWidth() : 0;
  g.handleHeight = handle != nullptr ? handle->getHeight() : 0;
  g.vertical = (style & kVertical) != 0;
  // Only the bit of the slider's own axis counts: kTop is ignored on a horizontal slider, kRight
  // on a vertical one.
  g.reversed = (style & (g.vertical ? kTop : kRight)) != 0;
  return g;
}

float CSlider::normalised() const {
  // The negated comparison also catches NaN bounds, so an empty or unusable range puts the handle
  // at its 0 position instead of dividing by zero.
  if (!(vmax > vmin) || std::isnan(value)) return 0.f;
  return (value - vmin) / (vmax - vmin);
}

CRect CSlider::handleRect() const { return sliderHandleRect(geometry(), normalised()); }

void CSlider::draw(CDrawContext* context) {
  if (background != nullptr) background->draw(context, size, offset);
  if (handle != nullptr) handle->draw(context, handleRect());
  setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // Tested before the handle, so the reset also works for a press off it with free click turned
  // off.
  if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  const CRect h = handleRect();
  const bool onHandle = h.pointInside(where);
  if (!freeClick && !onHandle) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  beginTracking();
  fine = (buttons & kShift) != 0;
  anchor = lastPoint = where;
  anchorValue = value;
  if (onHandle || fine) {
    grab = where - h.getTopLeft();
  } else {
    const SliderGeometry g = geometry();
    // With a handle 20 wide, a press at 50 gives a grab of 10 and puts the left edge at 40,
    // centring the handle on the pointer.
    grab = CPoint(g.handleWidth / 2, g.handleHeight / 2);
    setValueFromUser(fromNormalised(sliderValueAt(g, where - grab, normalised())));
  }
  return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!tracking || !(buttons & kLButton)) return kMouseEventHandled;
  const bool nowFine = (buttons & kShift) != 0;
  if (nowFine != fine) {
    // Carry on from where the handle stands, at the new speed from the last point on.
    fine = nowFine;
    // lastPoint must still be the previous move's position here; if it were updated before this
    // block, the travel of the present move would be lost.
    anchor = lastPoint;
    anchorValue = value;
    grab = lastPoint - handleRect().getTopLeft();
  }
  lastPoint = where;
  const SliderGeometry g = geometry();
  if (!fine) {
    setValueFromUser(fromNormalised(sliderValueAt(g, where - grab, normalised())));
    return kMouseEventHandled;
  }
  if (g.range == 0) return kMouseEventHandled;
  // Coordinates grow downwards, so the vertical difference is taken the other way round to make
  // upward travel raise the value.
  double travel = g.vertical ? anchor.v - where.v : where.h - anchor.h;
  if (g.reversed) travel = -travel;
  // A zero, negative or NaN zoom factor falls back to 1, which is plain unscaled travel.
  const double divisor = zoomFactor > 0 ? zoomFactor : 1.0;
  const double start = vmax > vmin ? (double(anchorValue) - vmin) / (double(vmax) - vmin) : 0.0;
  // Travel counts from the anchor and not from the last move, so small moves add up without
  // rounding loss. With range 100 and zoom 10, 20 pixels from 0.5 give 0.5 + 20 / 1000 = 0.52.
  setValueFromUser(fromNormalised(start + travel / (g.range * divisor)));
  return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&) {
  endTracking();
  return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const CButtonState&) {
  if (!getMouseEnabled()) return false;
  wheelStep(distance);
  // A turn during a drag (a frame may deliver one) stays: the drag goes on from where the handle now is.
  if (tracking) {
    // Without new reference points the next move would compute from the old ones and undo the
    // wheel's change.
    anchor = lastPoint;
    anchorValue = value;
    grab = lastPoint - handleRect().getTopLeft();
  }
  return true;
}

bool CSlider::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CSlider") == 0) || CControl::isTypeOf(type);
}

CView* CSlider::newCopy() const { return new CSlider(*this); }

// The direction is settled before the base constructor runs, because that one reads kVertical to
// decide whether minPos is measured from the top or from the left.
CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                                 int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 int32_t style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset,
              withDirection(style, kVertical, kHorizontal)) {}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                 const CPoint& offsetHandle, CCoord rangeHandle, CBitmap* handle,
                                 CBitmap* background, const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              withDirection(style, kVertical, kHorizontal)) {}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                     int32_t minPos, int32_t maxPos, CBitmap* handle, CBitmap* background,
                                     const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset,
              withDirection(style, kHorizontal, kVertical)) {}

// The offset and range pass through unchanged; the direction bit only decides along which axis the
// range is applied.
CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                     const CPoint& offsetHandle, CCoord rangeHandle, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              withDirection(style, kHorizontal, kVertical)) {}

}  // namespace VSTGUI
