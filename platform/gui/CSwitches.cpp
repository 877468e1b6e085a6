/*
 * Turns mouse positions into control values and paints the strip image that belongs to the current
 * value. In the stepped switches a press opens tracking, then the press and each tracked move go
 * through selectAt, which asks switchPositionAt for a band and converts it to a value. The rocker
 * instead picks minimum, maximum or rest from the pointer's half and writes rest back on release.
 * Both pass user changes through setValueFromUser between beginTracking and endTracking, and their
 * draw methods read only the value, not the pointer.
 */
#include "platform/gui/CSwitches.h"

#include <cstring>

#include "platform/gui/CBitmap.h"

namespace VSTGUI {

namespace {

// A null type matches nothing; the test comes first because strcmp may not be given a null
// pointer.
bool named(const char* type, const char* name) { return type != nullptr && std::strcmp(type, name) == 0; }

}  // namespace

int32_t switchPositionAt(CCoord coordinate, CCoord start, CCoord length, int32_t positions) {
  if (positions <= 0 || length <= 0) return -1;
  // Multiplying before dividing keeps the bands even: with start 10, length 90 and 3 positions,
  // coordinate 55 gives 45 * 3 / 90 = 1. Coordinate 100, just past the end, gives 3 and is clamped
  // to 2 below. The coordinate is widened first so that a large offset times positions does not
  // overflow 32 bits.
  const int64_t p = (int64_t(coordinate) - start) * positions / length;
  if (p < 0) return 0;
  return p >= positions ? positions - 1 : int32_t(p);
}

// ---- CSwitchBase -------------------------------------------------------------------------------------

CSwitchBase::CSwitchBase(const CRect& size, CControlListener* listener, int32_t tag, int32_t images,
                         CCoord imageHeight, int32_t positions, CBitmap* background, const CPoint& offset,
                         bool across)
    : CControl(size, listener, tag, background),
      IMultiBitmapControl(imageHeight, images, offset),
      positions(positions),
      across(across) {}

void CSwitchBase::draw(CDrawContext* context) {
  // The image follows from the value and the number of images, not from positions, so the two
  // counts may differ.
  drawImage(context, background, size, subImageIndex(value, vmin, vmax, subPixmaps), across);
  setDirty(false);
}

void CSwitchBase::selectAt(const CPoint& where) {
  const int32_t p = across ? switchPositionAt(where.h, size.left, size.width(), positions)
                           : switchPositionAt(where.v, size.top, size.height(), positions);
  // Moves do not repeat the check made by onMouseDown, and setNumPositions can change the count
  // during a drag, so -1 must still leave the value alone here.
  if (p < 0) return;
  // With 5 positions over 0 to 1, p = 3 gives 3 / 4 = 0.75. A single position would divide by
  // zero, so it maps to the minimum.
  setValueFromUser(positions > 1 ? float(vmin + double(p) / (positions - 1) * (double(vmax) - vmin)) : vmin);
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // Tested before beginTracking, so no gesture is opened that would need a release to close it.
  if (positions <= 0 || size.isEmpty()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  beginTracking();
  selectAt(where);
  return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  // A drag counts only after an accepted press and while the left button is still down.
  if (tracking && (buttons & kLButton)) selectAt(where);
  return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint&, const CButtonState&) {
  // The release selects nothing itself; the value of the last press or move stands.
  endTracking();
  return kMouseEventHandled;
}

// The image count serves as the position count too, so each image gets one band of the control.
CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                 CBitmap* background, const CPoint& offset)
    : CVerticalSwitch(size, listener, tag, imagesIn(background, size.height()), size.height(),
                      imagesIn(background, size.height()), background, offset) {}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t images,
                                 CCoord imageHeight, int32_t positions, CBitmap* background,
                                 const CPoint& offset)
    : CSwitchBase(size, listener, tag, images, imageHeight, positions, background, offset, false) {}

bool CVerticalSwitch::isTypeOf(const char* type) const {
  return named(type, "CVerticalSwitch") || CControl::isTypeOf(type);
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                     CBitmap* background, const CPoint& offset)
    : CHorizontalSwitch(size, listener, tag, imagesIn(background, size.width(), true), size.width(),
                        imagesIn(background, size.width(), true), background, offset) {}

// The width travels in the base's image height parameter; the final true makes draw and selectAt
// work along the horizontal axis.
CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                     int32_t images, CCoord imageWidth, int32_t positions,
                                     CBitmap* background, const CPoint& offset)
    : CSwitchBase(size, listener, tag, images, imageWidth, positions, background, offset, true) {}

bool CHorizontalSwitch::isTypeOf(const char* type) const {
  return named(type, "CHorizontalSwitch") || CControl::isTypeOf(type);
}

// ---- CRockerSwitch -----------------------------------------------------------------------------------

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CPoint& offset, int32_t style)
    : CRockerSwitch(size, listener, tag, size.height(), background, offset, style) {}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CCoord imageHeight,
                             CBitmap* background, const CPoint& offset, int32_t style)
    : CControl(size, listener, tag, background), IMultiBitmapControl(imageHeight, 3, offset), style(style) {
  // The base constructor has set the range by now. Assigning the field directly starts the rocker
  // at its middle, 0.5 for a range of 0 to 1, without passing through setValueFromUser.
  value = restValue();
}

void CRockerSwitch::draw(CDrawContext* context) {
  drawImage(context, background, size, subImageIndex(value, vmin, vmax, subPixmaps));
  setDirty(false);
}

float CRockerSwitch::valueAt(const CPoint& where) const {
  if (!size.pointInside(where)) return restValue();
  // Vertical coordinates grow downwards, so the upper half is the maximum, the reverse of the
  // order used for columns. Doubling the offset avoids halving an odd size: at height 21, offset
  // 10 gives 20 < 21 and still counts as upper.
  if (style & kVertical) return (where.v - size.top) * 2 < size.height() ? vmax : vmin;
  return (where.h - size.left) * 2 < size.width() ? vmin : vmax;
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginTracking();
  setValueFromUser(valueAt(where));
  return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (tracking && (buttons & kLButton)) setValueFromUser(valueAt(where));
  return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, const CButtonState&) {
  // Rest is written before endTracking so that the spring back belongs to the same gesture as the
  // press. A release without a tracked press leaves the value untouched.
  if (tracking) setValueFromUser(restValue());
  endTracking();
  return kMouseEventHandled;
}

bool CRockerSwitch::isTypeOf(const char* type) const {
  return named(type, "CRockerSwitch") || CControl::isTypeOf(type);
}

}  // namespace VSTGUI
