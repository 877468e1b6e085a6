/*
 * Gives widgets their shared base behaviour: bitmaps of their own, cursor hiding during a drag,
 * highlight frames and a tint flag. The four parts share no state with each other. The cursor part
 * depends on order: a hide can save the cursor's place, later moves shift that saved place, and a
 * show can put the cursor there before it becomes visible. The frames use flags and colours that
 * the setters stored earlier.
 */
#include "ui/framework/ControlBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/PlatformServices.h"

using VSTGUI::CColor;
using VSTGUI::CControlListener;
using VSTGUI::CDrawContext;
using VSTGUI::CRect;

// nControl

nControl::nControl(const CRect& size, CControlListener* listener, int32_t tag)
    : CControl(size, listener, tag, nullptr),
      bounds(size),
      width(size.width()),
      height(size.height()),
      rowBytes(0),
      canvas(nullptr),
      backdrop(makeWorkSurface(width, height)) {
  canvas = makeWorkSurface(width, height);
  // rowBytes is declared before backdrop and so initialised before it, which is why it is read
  // from the bitmap here. Without a backdrop it stays 0.
  if (backdrop != nullptr) {
    rowBytes = backdrop->stride();
    std::memset(backdrop->pixels(), 0, std::size_t(rowBytes) * std::size_t(height));
  }
}

nControl::nControl(const nControl& other)
    : CControl(other),
      bounds(other.bounds),
      width(other.width),
      height(other.height),
      rowBytes(other.rowBytes),
      canvas(makeWorkSurface(other.width, other.height)),
      backdrop(makeWorkSurface(other.width, other.height)) {}

nControl::~nControl() = default;

// nControlMouse

void nControlMouse::setHideMouse(bool state) { hideMouse = state; }

void nControlMouse::setCursorVisible(bool visible, bool restorePosition) {
  if (!hideMouse) return;
  // True when the request differs from the present state: visible = true with cursorHidden = true
  // is a change, visible = true with cursorHidden = false is not. Repeated calls therefore never
  // stack up hides or shows.
  const bool change = visible == cursorHidden;
  if (!change) return;
  if (restorePosition) {
    if (visible)
      restoreCursorPos();
    else
      saveCursorPos();
  }
  showCursor(visible);
  cursorHidden = !visible;
}

void nControlMouse::saveCursorPos() { savedCursorPos = VSTGUI::platformServices().getCursorPos(); }

void nControlMouse::restoreCursorPos() { VSTGUI::platformServices().setCursorPos(savedCursorPos); }

void nControlMouse::showCursor(bool show) { VSTGUI::platformServices().showCursor(show); }

namespace {

// x + d truncated towards zero; a move that is not a number leaves x, one past the coordinate range stops
// at its end.
int32_t movedCoordinate(int32_t x, float d) {
  // The sum is taken in double, which holds every int32_t exactly: 10 moved by -0.5 gives 9.5 and
  // then 9, -10 moved by 0.5 gives -9.
  const double moved = std::trunc(double(x) + double(d));
  if (std::isnan(moved)) return x;
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // Clamping comes before the cast because converting an out-of-range double to an integer is
  // undefined.
  return static_cast<int32_t>(std::clamp(moved, lo, hi));
}

}  // namespace

void nControlMouse::moveSavedCursor(float dx, float dy) {
  savedCursorPos.h = movedCoordinate(savedCursorPos.h, dx);
  savedCursorPos.v = movedCoordinate(savedCursorPos.v, dy);
}

// CHighlightControl

void CHighlightControl::setHighlight(bool on, const CColor& colour) {
  highlighted = on;
  highlightColour = colour;
}

void CHighlightControl::setSelected(bool on, const CColor& colour) {
  selected = on;
  selectedColour = colour;
}

void CHighlightControl::drawHighlight(CDrawContext* context, const CRect& rect) {
  if (context == nullptr || (!highlighted && !selected)) return;
  const CColor savedFrame = context->getFrameColor();
  const VSTGUI::CCoord savedWidth = context->getLineWidth();
  context->setLineWidth(1);
  if (highlighted) {
    context->setFrameColor(highlightColour);
    context->drawRect(rect, VSTGUI::kDrawStroked);
  }
  if (selected) {
    context->setFrameColor(selectedColour);
    context->drawRect(rect, VSTGUI::kDrawStroked);
    // A second frame one pixel further in makes the selection two pixels thick.
    context->drawRect(CRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1),
                      VSTGUI::kDrawStroked);
  }
  context->setFrameColor(savedFrame);
  context->setLineWidth(savedWidth);
}

// nTintable

void nTintable::setActive(bool state) { active = state; }

bool nTintable::isActive() { return active; }

void nTintable::setTintEnabled(bool state) { tintEnabled = state; }
