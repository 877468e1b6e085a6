// The frequency-response graph's mouse editing: finding handles, hover and the panel's grace period, new
// bands, bypass and delete, handle and zoom-bar drags, the marquee and the embedded type menu's choice.
//
// Edits never set parameters directly: the graph takes the parameter's index as its tag, sets its value and
// tells its listener (the editor), as a control bound to that parameter would, then takes its own tag back.
#include <algorithm>
#include <cmath>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/PlatformServices.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/Menus.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/views/AddBand.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphInternal.h"
#include "ui/views/GraphEditRules.h"
#include "ui/views/Keyboard.h"

using namespace VSTGUI;
using namespace eqgraph;

namespace {

// Display word: "Hides EQ", "Handles" Hide.
constexpr uint32_t kHidesEq = 1u << 0;
constexpr uint32_t kHideHandles = 1u << 4;
// Edit word: "New Band Types" (two bits), "New Band Q Follows Zoom", "Right-Click" (two bits), "Sticky
// Selection".
constexpr uint32_t kNewBandTypesMask = 3u;
constexpr uint32_t kNewBandQFollowsZoom = 1u << 6;
constexpr int32_t kRightClickShift = 7;
constexpr int32_t kRightClickInvert = 1;
constexpr int32_t kRightClickBypass = 2;
constexpr uint32_t kStickySelection = 1u << 9;

// The right button or the Apple key: the zoom bar's whole-range click.
constexpr int32_t kWholeRangeButtons = kRButton | kApple;
constexpr int32_t kAnyButton = kLButton | kMButton | kRButton;
// Every search for a handle under the mouse takes one within 10 px.
constexpr double kHandleDistanceSquared = 100.0;
// The zoom bar's handles take a press within 16 px.
constexpr double kZoomHandleReach = 16.0;
// The panel fades by this much per idle once the mouse has left it.
constexpr float kPanelFadeStep = 0.13f;
constexpr int32_t kPanelHandleReach = 10;

// A handle drag's move applies the listener's work, which can pump messages and so bring the next move in
// before this one is done: that one is dropped. One flag for the process; the user-interface thread only.
bool handleDragRunning = false;

class HandleDragGuard {
 public:
  HandleDragGuard() { handleDragRunning = true; }
  ~HandleDragGuard() { handleDragRunning = false; }
  HandleDragGuard(const HandleDragGuard&) = delete;
  HandleDragGuard& operator=(const HandleDragGuard&) = delete;
};

int32_t wholeValue(float v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(double(v), -2147483648.0, 2147483647.0));
}

int64_t wallClockNow() { return platformServices().getWallClockSeconds(); }

}  // namespace

// Shared steps

bool EQGraph::embeddedControlHasMouse() const {
  if (mouseOwner != nullptr) return true;
  // The pop-up of one of the embedded menus is open over the frame.
  const COptionMenu* menus[] = {typeMenu, subtypeMenu, groupMenu};
  for (const COptionMenu* menu : menus)
    if (menu != nullptr && menu->isOpen()) return true;
  return false;
}

void EQGraph::writeClickValue(int32_t parameter, float normalised) {
  tag = parameter;
  beginEdit();
  value = normalised;
  if (listener != nullptr) listener->valueChanged(this);
  endEdit();
}

void EQGraph::toggleBypass(const std::array<bool, kBandCount>& which) {
  if (effect == nullptr) return;
  // Read first: the editor's linked edit of one band's State also sets the other selected bands', and a
  // toggle read after it would undo it.
  std::array<float, kBandCount> states{};
  for (int32_t b = 0; b < kBandCount; ++b) states[std::size_t(b)] = bandValue(b, kBandState);
  for (int32_t b = 0; b < kBandCount; ++b) {
    const float state = states[std::size_t(b)];
    // Only bypassed (1) and on (2) bands toggle; an unused band is not brought back to life.
    if (!which[std::size_t(b)] || (state != 1.0f && state != 2.0f)) continue;
    const int32_t parameter = bandParam(b, kBandState);
    writeClickValue(parameter, effect->valueToNormalised(parameter, 3.0f - state));
  }
}

// Finding handles and hover

bool EQGraph::shownHandle(int32_t band, double& x, double& y) {
  if (effect == nullptr || bandValue(band, kBandState) == 0.0f || !isBandShown(band)) return false;
  getHandlePosition(band, x, y);
  x += size.left;
  y += size.top;
  return true;
}

int32_t EQGraph::findHandleAt(const CPoint& where, bool keepSelection, double maxDistanceSquared) {
  refreshMaximumFrequency();
  // A readout follows the mouse.
  if (readoutMode() != 0) setDirty(true);
  if ((analyserOn && (displayFlags & kHidesEq) != 0) || (displayFlags & kHideHandles) != 0) return -1;

  int32_t found = -1;
  double best = maxDistanceSquared;
  double foundX = 0.0;
  for (int32_t b = 0; b < kBandCount; ++b) {
    double hx = 0.0, hy = 0.0;
    if (!shownHandle(b, hx, hy)) continue;
    const double dx = hx - where.h, dy = hy - where.v;
    const double d2 = dx * dx + dy * dy;
    // Strictly smaller: the lowest band wins among equals; a distance that is not a number never wins.
    if (d2 < best) {
      best = d2;
      found = b;
      foundX = hx;
    }
  }
  // Within the search radius, so the offset always fits.
  if (found >= 0) grabOffset = int32_t(foundX - where.h);

  if (found != hoverBand && !keepSelection) {
    selectBand(hoverBand, false);
    selectBand(found, true);
    hoverBand = found;
    tag = ownTag;
    setDirty(true);
  }
  return found;
}

int32_t EQGraph::trackHover(const CPoint& where, const CButtonState& buttons) {
  // A button-less move away from where the wheel last turned ends an open wheel edit.
  if ((buttons & kAnyButton) == 0 && where != wheelPoint) endWheelEdit();
  hoverPoint = where;
  hoverButtons = buttons;
  ++hoverCalls;
  // The kit hands button-less moves only to the view that took the press, so the readout learns where the
  // pointer hovers from here.
  lastMousePosition = where;
  if (dragging) return 1;

  const int64_t now = wallClockNow();
  // The editor's idle gives the frame's coordinates; the handlers work in the parent's, like the size.
  CPoint local = where;
  frameToLocal(local);

  if (panelBand >= 0) {
    double hx = 0.0, hy = 0.0;
    getHandlePosition(panelBand, hx, hy);
    const CPoint inView(local.h - size.left, local.v - size.top);
    const double px = inView.h, py = inView.v;
    bool inside = std::fabs(px - hx) <= kPanelHandleReach && std::fabs(py - hy) <= kPanelHandleReach;
    for (const CRect& region : panelRegions)
      if (!region.isEmpty() && region.pointInside(inView)) inside = true;
    if (inside) {
      lastInteractionTime = now;
      panelOpacity = 1.0f;
    } else if (!embeddedControlHasMouse()) {
      panelOpacity = std::max(0.0f, panelOpacity - kPanelFadeStep);
      setDirty(true);
      if (panelOpacity <= 0.0f) panelBand = -1;
    }
    return 1;
  }

  const int32_t found = findHandleAt(local, true, kHandleDistanceSquared);
  // The grace period: stamps are whole seconds, so it lasts one to two seconds; a clock stepped back
  // ends it.
  const bool recent = now - 1 <= lastInteractionTime && lastInteractionTime <= now;
  if (found < 0 && (embeddedControlHasMouse() || recent)) return 1;
  if (found != hoverBand) {
    selectBand(hoverBand, false);
    selectBand(found, true);
    hoverBand = found;
    tag = ownTag;
    setDirty(true);
  }
  if (hoverBand >= 0) {
    panelBand = hoverBand;
    lastInteractionTime = now;
    panelOpacity = 1.0f;
    layoutBandPanel(hoverBand);
    setDirty(true);
  }
  return 1;
}

// Mouse handlers

CMouseEventResult EQGraph::onMouseDown(CPoint& where, const CButtonState& buttons) {
  // A press ends an open wheel edit.
  endWheelEdit();
  lastEventPoint = where;
  lastEventButtons = buttons;
  // 1, 2
  if (dragging) return kMouseEventHandled;
  alternateDrag = holds(buttons, alternateMask);
  if ((buttons & (alternateMask | kLButton | secondaryButtonMask)) == 0) return kMouseEventNotHandled;

  // 3: the zoom bar.
  if (scrollbarShown() && where.v >= size.top + plotHeight) {
    if ((buttons & kWholeRangeButtons) != 0) {
      zoomLow = kGraphLowestFrequency;
      zoomHigh = maximumFrequency;
      if (keyboard != nullptr) keyboard->setRange(zoomLow, zoomHigh);
      gridDirty = true;
      setDirty(true);
      return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const double xl = zoomBarXOfFrequency(zoomLow, maximumFrequency, plotWidth);
    const double xh = zoomBarXOfFrequency(zoomHigh, maximumFrequency, plotWidth);
    const double dx = where.h - size.left;
    if (std::fabs(dx - xl) < kZoomHandleReach)
      zoomBarDrag = 1;
    else if (std::fabs(dx - xh) < kZoomHandleReach)
      zoomBarDrag = 2;
    else if (xl < dx && dx < xh)
      zoomBarDrag = 3;
    else
      zoomBarDrag = 0;
    return zoomBarDrag != 0 ? zoomBarMove(where) : kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }

  // 4: the plot; a press in the band panel is the panel's.
  mouseOwner = nullptr;
  if (panelBand >= 0 && isBandSelected(panelBand)) {
    const int32_t region = panelRegionAt(where);
    if (region >= 0) return panelMouseDown(region, where, buttons);
  }

  // 5, 6, 7
  findHandleAt(where, false, kHandleDistanceSquared);
  if ((buttons & (kControl | kDoubleClick)) != 0) {
    if (hoverBand >= 0 && (buttons & kAlt) == 0) {
      std::array<bool, kBandCount> which{};
      for (int32_t b = 0; b < kBandCount; ++b) which[std::size_t(b)] = isBandSelected(b);
      toggleBypass(which);
      tag = ownTag;
      setDirty(true);
      if ((editFlags & kStickySelection) != 0) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    } else if (hoverBand >= 0) {
      writeClickValue(bandParam(hoverBand, kBandState), 0.0f);
      panelBand = -1;
      tag = ownTag;
      setDirty(true);
      return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    } else {
      addBandAt(where);
    }
  }

  // 8: empty plot.
  if (hoverBand < 0) {
    if ((buttons & kAlt) != 0) {
      analyserFrozen = !analyserFrozen;
      return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    marquee = true;
    marqueeStart = where;
    marqueeEnd = where;
    dragging = true;
    // The marquee's first step is this press itself, not a repeat of it.
    lastEventButtons = 0;
    return onMouseMoved(where, buttons);
  }

  // 9: the hovered band's handle is grabbed.
  fine = holds(buttons, ModifierMasks::fine());
  double hx = 0.0, hy = 0.0;
  getHandlePosition(hoverBand, hx, hy);
  dragStartHandleX = float(hx);
  dragStartHandleY = float(hy);
  beginBandDrag(where, buttons);
  setDirty(true);
  setCursorVisible(false, true);
  movedSinceMouseDown = false;
  return kMouseEventHandled;
}

void EQGraph::addBandAt(const CPoint& where) {
  const double dx = where.h - size.left, dy = where.v - size.top;
  const double f =
      std::clamp(frequencyOfColumn(dx, {zoomLow, zoomHigh}, plotWidth), zoomLow, std::max(zoomLow, zoomHigh));
  const double g = (1.0 - 2.0 * dy / plotHeight) * range;
  const grapheditrules::NewBandShape shape = grapheditrules::newBandShape(
      f, g, range, int32_t(editFlags & kNewBandTypesMask), (editFlags & kNewBandQFollowsZoom) != 0,
      {zoomLow, zoomHigh}, maximumFrequency);
  const int32_t band = addBand(this, listener, effect, shape.type, float(g), float(f), shape.q);
  if (band < 0) return;
  selectBand(band, true);
  hoverBand = panelBand = band;
  grabOffset = 0;
  panelOpacity = 1.0f;
  lastInteractionTime = wallClockNow();
  layoutBandPanel(band);
  setDirty(true);
}

CMouseEventResult EQGraph::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  // 1: a move with no button ends the wheel edit; a handle drag still running reopens its gestures.
  if ((buttons & kAnyButton) == 0 && wheelEditOpen) {
    endWheelEdit();
    if (dragging && !marquee && zoomBarDrag == 0) {
      endBandDrag(where, buttons);
      beginBandDrag(where, dragButtons);
    }
  }
  // 2
  if (mouseOwner != nullptr) return mouseOwner->onMouseMoved(where, buttons);
  const bool repeated = where == lastEventPoint && buttons == lastEventButtons;
  lastEventPoint = where;
  lastEventButtons = buttons;
  if (repeated && (buttons & kAnyButton) != 0) return kMouseEventHandled;
  // 3
  movedSinceMouseDown = true;
  CPoint inFrame = where;
  localToFrame(inFrame);
  lastMousePosition = inFrame;
  // 4
  if ((buttons & (kLButton | kRButton)) == 0) return CMouseEventResult(trackHover(inFrame, buttons));
  // 5: the marquee selects the shown bands whose handles it holds (with Shift it only adds).
  if (marquee) {
    marqueeEnd = where;
    const double x0 = std::min(marqueeStart.h, marqueeEnd.h), x1 = std::max(marqueeStart.h, marqueeEnd.h);
    const double y0 = std::min(marqueeStart.v, marqueeEnd.v), y1 = std::max(marqueeStart.v, marqueeEnd.v);
    for (int32_t b = 0; b < kBandCount; ++b) {
      double hx = 0.0, hy = 0.0;
      if (!shownHandle(b, hx, hy)) continue;
      const bool inside = x0 <= hx && hx <= x1 && y0 <= hy && hy <= y1;
      if ((buttons & kShift) != 0) {
        if (inside && !isBandSelected(b)) selectBand(b, true);
      } else {
        selectBand(b, inside);
      }
    }
    setDirty(true);
    return kMouseEventHandled;
  }
  // 6
  if (zoomBarDrag != 0) return zoomBarMove(where);
  // 7
  return handleDragMove(where, buttons);
}

CMouseEventResult EQGraph::zoomBarMove(const CPoint& where) {
  const double e = frequencyOfZoomBarX(where.h - size.left, maximumFrequency, plotWidth);
  if (zoomBarDrag == 1) {
    zoomLow = std::min(e, zoomHigh * 0.5);
  } else if (zoomBarDrag == 2) {
    zoomHigh = std::max(e, 2.0 * zoomLow);
  } else if (zoomBarDrag == 3) {
    const double h = std::sqrt(zoomHigh / zoomLow);
    const double centre = std::max(std::min(e, maximumFrequency / h), kGraphLowestFrequency * h);
    zoomHigh = h * centre;
    zoomLow = centre / h;
  }
  clampZoom();
  return kMouseEventHandled;
}

CMouseEventResult EQGraph::handleDragMove(const CPoint& where, const CButtonState& buttons) {
  if (handleDragRunning || !dragging || hoverBand < 0 || effect == nullptr) return kMouseEventHandled;
  HandleDragGuard guard;
  // 1: a modifier pressed or let go chooses the parameters again, in gestures of their own.
  if (buttons != dragButtons) {
    endBandDrag(where, buttons);
    beginBandDrag(where, buttons);
  }
  // 2
  fine = holds(buttons, ModifierMasks::fine());
  lastInteractionTime = wallClockNow();
  panelOpacity = 1.0f;
  refreshMaximumFrequency();
  // 3
  double x = double(where.h) + grabOffset - size.left;
  double y = where.v;
  if (fine) {
    x = fineAnchorX + (x - fineAnchorX) * 0.1;
    y = fineAnchorY + (y - fineAnchorY) * 0.1;
  }
  const auto report = [&](int32_t parameter, double normalised) {
    tag = parameter;
    value = float(normalised);
    bounceValue();
    if (listener != nullptr) listener->valueChanged(this);
  };
  // 4: across.
  const int32_t h = horizontalDragParameter;
  if (h >= 0) {
    if (effect->getBandParameterKind(h) == kBandFrequency) {
      const double f = std::clamp(frequencyOfColumn(x, {zoomLow, zoomHigh}, plotWidth), zoomLow,
                                  std::max(zoomLow, zoomHigh));
      report(h, effect->valueToNormalised(h, float(f)));
    } else {
      report(h, effect->getParameter(h) + (x - lastDragX) / plotWidth * 0.5);
    }
  }
  // 5: up and down.
  const int32_t v = verticalDragParameter;
  if (v >= 0) {
    const int32_t kind = effect->getBandParameterKind(v);
    if (kind == kBandGain) {
      const double level = (1.0 - 2.0 * (y - size.top) / plotHeight) * range;
      const double gain = dragStartGain + (level - dragStartGain) * gainScale;
      report(v, effect->valueToNormalised(v, float(gain)));
    } else if (kind == kBandQ) {
      const double sign = (displayFlags & graphflags::kInvertedQ) != 0 ? 1.0 : -1.0;
      report(v, effect->getParameter(v) + (y - lastDragY) / plotHeight * 0.5 * sign);
    } else {
      report(v, effect->getParameter(v) + (y - lastDragY) / plotHeight);
    }
  }
  // 6
  tag = ownTag;
  setDirty(true);
  if (listener != nullptr) listener->valueChanged(this);
  lastDragX = x;
  lastDragY = y;
  layoutBandPanel(hoverBand);
  return kMouseEventHandled;
}

CMouseEventResult EQGraph::onMouseUp(CPoint& where, const CButtonState& buttons) {
  // 1
  endWheelEdit();
  // 2
  if (mouseOwner != nullptr) {
    CControl* owner = mouseOwner;
    mouseOwner = nullptr;
    return owner->onMouseUp(where, buttons);
  }
  // 3
  if (marquee) {
    marquee = false;
    setDirty(true);
    dragging = false;
    return kMouseEventHandled;
  }
  // 4
  if (hoverBand >= 0) endBandDrag(where, buttons);
  // 5: a click on a handle that did not move it.
  if (!movedSinceMouseDown && hoverBand >= 0) {
    const bool secondary = holds(dragStartButtons, secondaryButtonMask);
    const bool controlOrDouble = (dragStartButtons & (kControl | kDoubleClick)) != 0;
    if (secondary && !controlOrDouble) {
      const int32_t action = int32_t((editFlags >> kRightClickShift) & 3u);
      std::array<bool, kBandCount> which{};
      for (int32_t b = 0; b < kBandCount; ++b) which[std::size_t(b)] = isBandSelected(b) || b == hoverBand;
      if (action == kRightClickInvert && effect != nullptr) {
        // Read first, as for the bypass: the editor's linked edit moves the other selected gains.
        std::array<float, kBandCount> gains{};
        for (int32_t b = 0; b < kBandCount; ++b)
          gains[std::size_t(b)] = effect->getParameter(bandParam(b, kBandGain));
        for (int32_t b = 0; b < kBandCount; ++b)
          if (which[std::size_t(b)]) writeClickValue(bandParam(b, kBandGain), 1.0f - gains[std::size_t(b)]);
      } else if (action == kRightClickBypass) {
        toggleBypass(which);
      }
      tag = ownTag;
    } else if (!secondary && !controlOrDouble && !holds(dragStartButtons, ModifierMasks::fine())) {
      for (int32_t b = 0; b < kBandCount; ++b)
        if (b != hoverBand) selectBand(b, false);
    }
  }
  // 6
  if (hoverBand >= 0) {
    lastInteractionTime = wallClockNow();
    panelBand = hoverBand;
    layoutBandPanel(hoverBand);
  }
  // 7: the cursor comes back where the handle went.
  if (zoomBarDrag == 0 && hoverBand >= 0) {
    double hx = 0.0, hy = 0.0;
    getHandlePosition(hoverBand, hx, hy);
    const double dx = hx - dragStartHandleX, dy = hy - dragStartHandleY;
    if (std::isfinite(dx) && std::isfinite(dy)) moveSavedCursor(float(dx), float(dy));
    setCursorVisible(true, true);
  }
  // 8
  zoomBarDrag = 0;
  setDirty(true);
  return kMouseEventHandled;
}

// Handle drags

void EQGraph::beginBandDrag(const CPoint& where, const CButtonState& buttons) {
  // 1
  dragStartButtons = buttons;
  alternateDrag = holds(buttons, alternateMask);
  if (effect != nullptr) effect->setAutoListenArmed(holds(buttons, secondaryButtonMask));
  CFrame* frame = getFrame();
  if (frame != nullptr && frame->getFocusView() != this) frame->setFocusView(this);
  // 2
  const float scale = effect != nullptr ? effect->getParameterValue(kScale) : 0.0f;
  for (int32_t b = 0; b < kBandCount; ++b) {
    gainSnapshot[std::size_t(b)] = bandValue(b, kBandGain) * scale;
    typeSnapshot[std::size_t(b)] = wholeValue(bandValue(b, kBandType));
  }
  // 3
  openDragGestureCount = 0;
  horizontalDragParameter = verticalDragParameter = -1;
  if (hoverBand >= 0 && hoverBand < kBandCount) {
    const grapheditrules::DragFields fields = grapheditrules::dragFields(
        typeSnapshot[std::size_t(hoverBand)], alternateDrag, (displayFlags & graphflags::kFilterDragsQ) != 0);
    alternateDrag = fields.alternate;
    horizontalDragParameter = bandParam(hoverBand, fields.horizontal);
    verticalDragParameter = bandParam(hoverBand, fields.vertical);
    if (frame != nullptr) {
      frame->beginEdit(horizontalDragParameter);
      openDragGestures[std::size_t(openDragGestureCount++)] = horizontalDragParameter;
      if (verticalDragParameter != horizontalDragParameter) {
        frame->beginEdit(verticalDragParameter);
        openDragGestures[std::size_t(openDragGestureCount++)] = verticalDragParameter;
      }
    }
  }
  // 4
  dragStartGain = 0.0f;
  gainScale = 1.0f;
  if (hoverBand >= 0 && hoverBand < kBandCount) {
    const float g0 = gainSnapshot[std::size_t(hoverBand)];
    dragStartGain = std::isfinite(g0) ? g0 : 0.0f;
    if (grapheditrules::hasFollowingGain(typeSnapshot[std::size_t(hoverBand)])) {
      std::array<float, kBandCount> gains{};
      int32_t count = 0;
      for (int32_t b = 0; b < kBandCount; ++b)
        if (isBandSelected(b) && grapheditrules::hasFollowingGain(typeSnapshot[std::size_t(b)]))
          gains[std::size_t(count++)] = gainSnapshot[std::size_t(b)];
      gainScale = grapheditrules::gainScaleOf(dragStartGain, gains.data(), count);
    }
  }
  // 5
  lastDragX = fineAnchorX = double(where.h) + grabOffset - size.left;
  lastDragY = fineAnchorY = where.v;
  panelOpacity = 1.0f;
  dragging = true;
  dragButtons = buttons;
}

void EQGraph::endBandDrag(const CPoint&, const CButtonState&) {
  dragging = false;
  // Only what beginBandDrag opened: a release after a zoom-bar drag opened nothing.
  CFrame* frame = getFrame();
  for (int32_t i = 0; i < openDragGestureCount; ++i)
    if (frame != nullptr) frame->endEdit(openDragGestures[std::size_t(i)]);
  openDragGestureCount = 0;
}

// The embedded type menu

void EQGraph::valueChanged(CControl* control) {
  if (control == nullptr || typeMenu == nullptr) return;
  int32_t typeIndex = 0, subtypeIndex = 0;
  if (control == typeMenu) {
    typeIndex = wholeValue(control->getValue());
  } else if (auto* submenu = dynamic_cast<COptionMenu*>(control);
             submenu != nullptr && typeMenu->contains(submenu)) {
    // The builder tags each subtype submenu with its type's index.
    typeIndex = control->getTag();
    subtypeIndex = wholeValue(control->getValue());
  } else {
    return;
  }
  const int32_t typeParameter = typeMenu->getTag();
  if (effect == nullptr || effect->getBandParameterKind(typeParameter) != kBandType) return;
  writeClickValue(typeParameter, float(typeIndex));
  writeClickValue(typeParameter + 1, float(subtypeIndex));
  setDirty(true);
  tag = ownTag;
}

// The marquee

void EQGraph::drawMarquee(CDIB* layer) {
  if (layer == nullptr || layer->pixels() == nullptr) return;
  // Corners relative to the view, held to a pixel beyond the layer so far-off corners draw no more rows
  // than it has.
  const auto hold = [](CCoord c, int32_t limit) { return std::clamp(c, -1, limit + 1); };
  const int32_t ax = hold(marqueeStart.h - size.left, layer->width()),
                bx = hold(marqueeEnd.h - size.left, layer->width());
  const int32_t ay = hold(marqueeStart.v - size.top, layer->height()),
                by = hold(marqueeEnd.v - size.top, layer->height());
  const int32_t x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
  for (int32_t y = y0; y <= y1; ++y) {
    const float opacity = y == y0 || y == y1 ? 1.0f : 0.5f;
    layer->drawThickHorizontalLine(float(x0) + 0.5f, float(x1) - 0.5f, float(y) - 0.5f, 1.0f, 255, 255, 255,
                                   opacity);
  }
  layer->drawThickVerticalLine(float(x0) - 0.5f, float(y0) - 0.5f, float(y1) + 0.5f, 1.0f, 255, 255, 255,
                               1.0f);
  layer->drawThickVerticalLine(float(x1) + 0.5f, float(y0) - 0.5f, float(y1) + 0.5f, 1.0f, 255, 255, 255,
                               1.0f);
}

CMouseEventResult EQGraph::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

CMouseEventResult EQGraph::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
