/*
 * Draws each band's phase and the total over a frequency axis, and turns mouse gestures into edits
 * of a band's phase, its selection or the zoom. Changes mark the layers or the grid dirty, and the
 * next draw rebuilds the grid, then the curves, then the readout, because each step builds on the
 * one before. A press chooses between handle drag, marquee and zoom drag; onMouseMoved follows
 * that choice and onMouseUp ends it. Reports to the listener borrow the control's single tag and
 * put its own back afterwards.
 */
#include "ui/views/PhaseGraph.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/GraphPrimitives.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/views/EQGraphCurves.h"
#include "ui/views/EQGraphInternal.h"

using namespace VSTGUI;
using namespace eqgraph;

namespace {

using Complex = std::complex<double>;

constexpr uint8_t kGridBackground = 20;
constexpr int32_t kGridGrey = 64;
constexpr int32_t kStateOn = 2;
constexpr int32_t kStateBypassed = 1;

// A handle drag in progress anywhere in the process: a move arriving while one is applied (from inside
// the listener's answer) is taken and ignored.
bool handleDragBusy = false;

// A parameter value as a whole number; NaN is 0 and the rest is held to the int32 range.
int32_t wholeValue(float v) {
  // NaN is the one value that differs from itself. It has to go first, because clamp would let it
  // through to the integer cast.
  if (!(v == v)) return 0;
  // The limits are compared as doubles because a float cannot hold 2147483647 exactly and would
  // round it up, out of the int32 range.
  return int32_t(std::clamp(double(v), -2147483648.0, 2147483647.0));
}

// A phase in turns, wrapped to (-0.5, 0.5]; a value that is not finite counts as 0.
double wrappedTurns(const Complex& h) {
  // atan2 answers -pi to pi, so the quotient lies in -0.5 to 0.5: a response of i gives 0.25, and
  // -1 gives 0.5.
  const double turns = std::atan2(h.imag(), h.real()) / (2.0 * std::numbers::pi);
  if (!std::isfinite(turns)) return 0.0;
  // Both ends are the same angle, so -0.5 is folded onto 0.5 and half a turn has one
  // representation.
  return turns <= -0.5 ? 0.5 : turns;
}

// The row of a phase in turns: -0.5 at the top, +0.5 at the bottom.
double rowOfTurns(double turns, int32_t plotHeight) { return plotHeight * (turns + 0.5); }

}  // namespace

// The layers come from setViewSize, called once the fonts and the tag are in place. The effect is
// kept as a plain pointer and read at later draws and mouse events, so unless null it must outlive
// the graph.
PhaseGraph::PhaseGraph(const CRect& size, int32_t tag, CControlListener* listener, Plug* effect, CDIB* font,
                       CDIB* font2Strip)
    : nControl(size, listener, tag),
      effect(effect),
      font1(std::make_shared<const BitmapFont>(font)),
      font2(std::make_shared<const BitmapFont>(font2Strip)),
      ownTag(tag) {
  hideMouse = true;
  setViewSize(size, true);
}

PhaseGraph::PhaseGraph(const PhaseGraph& other)
    : nControl(other),
      nControlMouse(other),
      effect(other.effect),
      phaseEditable(other.phaseEditable),
      keepSelection(other.keepSelection),
      bandCount(other.bandCount),
      group(other.group),
      zoomLow(other.zoomLow),
      zoomHigh(other.zoomHigh),
      maxFrequency(other.maxFrequency),
      lastMaxFrequency(other.lastMaxFrequency),
      gridRows(other.gridRows),
      font1(other.font1),
      font2(other.font2),
      ownTag(other.ownTag),
      displayFlags(other.displayFlags),
      selected(other.selected),
      secondaryButtonMask(other.secondaryButtonMask),
      lastBand(other.lastBand),
      mouseX(other.mouseX),
      mouseY(other.mouseY) {
  // The copy is detached: no drag, no marquee, no hover, the cursor its own; its layers are made afresh.
  cursorHidden = false;
  // The source may be copied while its tag is lent to a parameter or a band, so the copy starts
  // from the permanent one.
  tag = ownTag;
  setViewSize(size, false);
}

PhaseGraph::~PhaseGraph() = default;

// Kit operations

void PhaseGraph::invalid() {
  // The flag stays set until the next draw, so several changes in between cost a single rebuild.
  layersDirty = true;
  setDirty(false);
  invalidRect(size);
}

void PhaseGraph::setViewSize(const CRect& rect, bool redraw) {
  nControl::setViewSize(rect, redraw);
  if (redraw) setDirty(true);
  bounds = rect;
  width = std::max(0, int32_t(rect.width()));
  height = std::max(0, int32_t(rect.height()));
  // Never 0, even when the view is shorter than the zoom bar, because dragHandleTo divides by it.
  plotHeight = std::max(1, height - kZoomBarHeight);
  // Under one pixel there are no layers, and drawing does nothing.
  const bool drawable = width >= 1 && height >= 1;
  backdrop = drawable ? makeWorkSurface(width, height) : nullptr;
  canvas = drawable ? makeWorkSurface(width, height) : nullptr;
  rowBytes = canvas != nullptr ? canvas->stride() : 0;
  // One entry for each column, so drawReadout can index it with any column below the width, even
  // before the first curve pass.
  phaseAtColumn.assign(std::size_t(width), 0.0);
  curveLayer = drawable ? makeWorkSurface(width, height + kLayerExtraRows) : nullptr;
  zoomBarLayer = drawable ? makeWorkSurface(width, kZoomBarHeight) : nullptr;
  gridDirty = true;
}

bool PhaseGraph::removed(CView* parent) {
  // A marquee also sets dragging, but it opened no gesture and hid no cursor, so it needs no
  // closing here. The base class call comes last because endHandleDrag reaches the frame through
  // getFrame.
  if (dragging && !marquee) {
    endHandleDrag();
    setCursorVisible(true, true);
  }
  dragging = false;
  marquee = false;
  zoomDrag = kZoomBarGrabNone;
  return nControl::removed(parent);
}

bool PhaseGraph::isTypeOf(const char* type) const {
  return type != nullptr && (std::strcmp(type, "PhaseGraph") == 0 || std::strcmp(type, "CControl") == 0 ||
                             std::strcmp(type, "CView") == 0);
}

bool PhaseGraph::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&) {
  return true;
}

bool PhaseGraph::onWheel(const CPoint&, const float&, const CButtonState&) { return true; }

// Configuration

void PhaseGraph::setGroup(int32_t shown) {
  group = shown;
  setDirty(true);
}

// lastBand starts at -1, which isBandSelected refuses, so before any hover the answer is -1.
int32_t PhaseGraph::getHoveredParameter() {
  return isBandSelected(lastBand) ? bandParam(lastBand, kBandPhase) : -1;
}

// Bit b stands for band b: a mask of 5 selects bands 0 and 2 and deselects the rest. Unlike
// selectBand, this tells the listener nothing.
void PhaseGraph::setSelectionMask(uint32_t mask) {
  for (int32_t b = 0; b < kBandCount; ++b) selected[std::size_t(b)] = (mask >> b) & 1u;
  setDirty(true);
}

uint32_t PhaseGraph::getSelectionMask() const {
  uint32_t mask = 0;
  for (int32_t b = 0; b < kBandCount; ++b)
    if (selected[std::size_t(b)] != 0) mask |= 1u << b;
  return mask;
}

// A drag keeps its band until the release, since onMouseUp decides by hoverBand whether to close
// the gesture. The selection flags are left alone.
void PhaseGraph::setHoverBand(int32_t band) {
  if (band >= -1 && band < kBandCount && !dragging) hoverBand = band;
  setDirty(true);
}

// Ignoring a band of -1 lets callers deselect the hovered band without first asking whether there
// is one. Band 3 is reported under tag 703, even when its flag already had that state.
void PhaseGraph::selectBand(int32_t band, bool on) {
  if (band < 0 || band >= kBandCount) return;
  selected[std::size_t(band)] = on ? 1 : 0;
  sendValue(kSelectedBandTagBase + band, on ? 1.0f : 0.0f);
}

bool PhaseGraph::isBandSelected(int32_t band) const {
  return band >= 0 && band < kBandCount && selected[std::size_t(band)] != 0;
}

void PhaseGraph::setGridDirty(bool dirty) {
  gridDirty = dirty;
  setDirty(dirty);
}

void PhaseGraph::clampZoom() {
  const ZoomRange zoom = limitZoom({zoomLow, zoomHigh}, maxFrequency);
  zoomLow = zoom.low;
  zoomHigh = zoom.high;
  // The grid lines sit at columns that depend on the zoom, so the grid layer has to be redrawn
  // along with the curves.
  gridDirty = true;
  setDirty(true);
}

void PhaseGraph::setZoom(const ZoomRange& zoom) {
  zoomLow = zoom.low;
  zoomHigh = zoom.high;
  clampZoom();
}

void PhaseGraph::setPhaseEditable(bool editable) {
  if (editable == phaseEditable) return;
  phaseEditable = editable;
  setDirty(true);
}

// The listener gets only the control itself, so the tag and value are swapped in for the length of
// the call. A listener must read them before it returns.
void PhaseGraph::sendValue(int32_t sentTag, float sentValue) {
  const int32_t savedTag = tag;
  const float savedValue = value;
  tag = sentTag;
  value = sentValue;
  if (listener != nullptr) listener->valueChanged(this);
  tag = savedTag;
  value = savedValue;
}

// Band values and the sample rate

float PhaseGraph::bandValue(int32_t band, int32_t field) const {
  return effect != nullptr ? effect->getParameterValue(bandParam(band, field)) : 0.0f;
}

// The group bits run from the top down: group 0 is bit 7 (128) and group 7 is bit 0 (1), so a
// value of 129 puts the band in groups 0 and 7.
bool PhaseGraph::isInShownGroup(int32_t band) const {
  if (group < 0 || group > 7) return false;
  const int32_t groups = std::clamp(wholeValue(bandValue(band, kBandGroups)), 0, 255);
  return (groups & (1 << (7 - group))) != 0;
}

// A bypassed band passes this test and keeps its handle, whereas drawCurves wants the state to be
// exactly on.
bool PhaseGraph::hasHandle(int32_t band) const {
  return effect != nullptr && wholeValue(bandValue(band, kBandState)) != 0 && isInShownGroup(band);
}

// With the axis starting at 10 Hz, a rate of 40 Hz is refused and 48000 Hz gives 24000. Callers
// take 0 as "keep what you have".
float PhaseGraph::halfSampleRate() const {
  if (effect == nullptr) return 0.0f;
  const float rate = effect->getSampleRate();
  // A rate that could not hold the lowest octave is no rate.
  if (!std::isfinite(rate) || rate <= 4.0f * float(kGraphLowestFrequency)) return 0.0f;
  return rate * 0.5f;
}

// lastMaxFrequency starts at 0, so the first usable rate always counts as new. Recording the rate
// here also keeps the next grid redraw from resetting the zoom a second time.
void PhaseGraph::followHalfRate() {
  const float h = halfSampleRate();
  if (h == 0.0f || h == lastMaxFrequency) return;
  lastMaxFrequency = h;
  zoomHigh = h;
  // The zoom limits run again over the new half rate (the maximum itself follows at the next grid
  // redraw): a fall of the rate must not leave zoom low above half of zoom high.
  const ZoomRange zoom = limitZoom({zoomLow, zoomHigh}, h);
  zoomLow = zoom.low;
  zoomHigh = zoom.high;
  gridDirty = true;
  setDirty(true);
}

void PhaseGraph::getHandlePosition(int32_t band, double& x, double& y) {
  Plug::BandShape shape;
  if (effect != nullptr) effect->getBandShape(band, true, shape);
  x = columnOfFrequency(shape.frequency, {zoomLow, zoomHigh}, std::max(1, width));
  // Written as a negated comparison because every comparison with NaN is false.
  if (!(x >= 0.0)) x = 0.0;  // NaN too
  if (x >= width) x = std::max(0, width - 1);
  const float phase = bandValue(band, kBandPhase);
  // The factor 0.005 maps -100..100 % to -0.5..0.5 of the plot: with 200 rows, -100 % lands on row
  // 0, 0 % on row 100 and 50 % on row 150.
  y = plotHeight * ((std::isfinite(phase) ? double(phase) : 0.0) * 0.005 + 0.5);
  y = std::clamp(y, 0.0, double(plotHeight));
}

// Finding and hovering handles

int32_t PhaseGraph::findHandleAt(const CPoint& where, bool keep, double maxDistanceSquared) {
  followHalfRate();
  int32_t found = -1;
  if (phaseEditable && bandCount > 0 && effect != nullptr) {
    // The limit shrinks to the nearest handle found so far. The comparison is strict, so with a
    // limit of 100 an offset of 6 by 8 pixels misses, 6 by 7 hits, and of two equally near handles
    // the lower band wins.
    double best = maxDistanceSquared;
    for (int32_t b = 0; b < std::min(bandCount, kBandCount); ++b) {
      if (!hasHandle(b)) continue;
      double hx, hy;
      getHandlePosition(b, hx, hy);
      // Handle positions are plot pixels while the pointer is in the parent's coordinates, so the
      // view's corner is added first.
      const double dx = where.h - (hx + size.left), dy = where.v - (hy + size.top);
      const double d2 = dx * dx + dy * dy;
      if (d2 < best) {
        best = d2;
        found = b;
        grabOffset = int32_t(hx + size.left - where.h);
      }
    }
  }
  // The old band is deselected before the new one is selected, so the listener hears of the loss
  // first.
  if (found != hoverBand && !keep) {
    selectBand(hoverBand, false);
    selectBand(found, true);
    hoverBand = found;
    tag = ownTag;
    setDirty(true);
  }
  return found;
}

int32_t PhaseGraph::trackHover(const CPoint& frameWhere, const CButtonState&) {
  ++hoverCalls;
  if (dragging) return kMouseEventHandled;
  CPoint where = frameWhere;
  frameToLocal(where);
  // A pointer outside the view leaves the hovered band and its selection as they were.
  if (!size.pointInside(where)) return kMouseEventHandled;
  // The kit hands button-less moves only to a view that took the press, so the readout follows the
  // pointer from here.
  if (int32_t(where.h) != mouseX || int32_t(where.v) != mouseY) {
    mouseX = int32_t(where.h);
    mouseY = int32_t(where.v);
    setDirty(true);
  }
  // The search is told to keep the hover, because the switch is made below.
  const int32_t b = findHandleAt(where, true, kHandleDistanceSquared);
  if (b != hoverBand) {
    selectBand(hoverBand, false);
    selectBand(b, true);
    hoverBand = b;
    setDirty(true);
  }
  if (hoverBand >= 0) {
    // lastBand outlives the hover, but once the pointer leaves the handle its band is deselected
    // and getHoveredParameter answers -1.
    lastBand = hoverBand;
    setDirty(true);
  }
  return kMouseEventHandled;
}

// The mouse (points in the parent's coordinates, as the view's rectangle)

CMouseEventResult PhaseGraph::onMouseDown(CPoint& where, const CButtonState& buttons) {
  // A second button pressed during a drag is swallowed, so it cannot open another gesture.
  if (dragging) return kMouseEventHandled;
  if ((buttons & kLButton) == 0 && !holds(buttons, secondaryButtonMask)) return kMouseEventNotHandled;
  // A handle near the bottom edge can be hovered from over the zoom bar, so a hovered band takes
  // the press before the bar does.
  if (hoverBand >= 0 || where.v < size.top + plotHeight) {
    findHandleAt(where, false, kHandleDistanceSquared);
    if ((ModifierMasks::resetHeld(buttons) || (buttons & kDoubleClick) != 0) && hoverBand >= 0) {
      // Back to 0 %, as one edit.
      tag = bandParam(hoverBand, kBandPhase);
      // The tag is set before this call and restored after endEdit, so begin, change and end all
      // refer to the same parameter. The value 0.5 is the middle of the normalised range.
      beginEdit();
      value = 0.5f;
      if (listener != nullptr) listener->valueChanged(this);
      endEdit();
      tag = ownTag;
      setDirty(true);
      return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (hoverBand < 0) {
      marquee = true;
      dragging = true;
      marqueeStartX = marqueeEndX = float(where.h);
      marqueeStartY = marqueeEndY = float(where.v);
      // Runs the first move at once with an empty rectangle, so while the graph is editable a
      // plain click on empty plot deselects the bands with handles; with Shift it leaves them
      // selected.
      return onMouseMoved(where, buttons);
    }
    keepSelection = ModifierMasks::fineHeld(buttons);
    double hx, hy;
    getHandlePosition(hoverBand, hx, hy);
    // Kept so that onMouseUp can tell how far the handle travelled and shift the hidden cursor by
    // as much.
    pressHandleX = float(hx);
    pressHandleY = float(hy);
    beginHandleDrag(where, buttons);
    setCursorVisible(false, true);
    // Any move until the release sets this, which is how onMouseUp tells a click from a drag.
    moved = false;
    return kMouseEventHandled;
  }
  // The zoom bar.
  if ((buttons & (kRButton | kApple)) != 0) {
    // The right button or the command modifier on the bar shows the whole range again.
    zoomLow = kGraphLowestFrequency;
    zoomHigh = maxFrequency;
    gridDirty = true;
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  const double xl = zoomBarXOfFrequency(zoomLow, maxFrequency, width);
  const double xh = zoomBarXOfFrequency(zoomHigh, maxFrequency, width);
  zoomDrag = zoomBarGrabOf(where.h - size.left, xl, xh);
  // The grab is applied at once through the move path. A press that grabs nothing asks for no
  // further events.
  if (zoomDrag != kZoomBarGrabNone) return onMouseMoved(where, buttons);
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void PhaseGraph::beginHandleDrag(const CPoint& where, const CButtonState& buttons) {
  dragButtons = buttons;
  if (effect != nullptr) effect->setAutoListenArmed(holds(buttons, secondaryButtonMask));
  CFrame* frame = getFrame();
  if (frame != nullptr && frame->getFocusView() != this) frame->setFocusView(this);
  if (hoverBand >= 0) {
    dragParameter = bandParam(hoverBand, kBandPhase);
    if (frame != nullptr) {
      frame->beginEdit(dragParameter);
      // Set only when the frame really got the begin, so that endHandleDrag sends exactly one
      // matching end.
      dragGestureOpen = true;
    }
  }
  // The drag works in steps: each move is measured from the position stored here, not from the
  // press.
  lastX = int32_t(where.h);
  lastY = int32_t(where.v);
  dragging = true;
}

void PhaseGraph::endHandleDrag() {
  dragging = false;
  if (!dragGestureOpen) return;
  // Cleared before the frame is called, so a nested call cannot send a second end. The parameter
  // is the one stored at the begin, whatever band is hovered by now.
  dragGestureOpen = false;
  if (CFrame* frame = getFrame()) frame->endEdit(dragParameter);
}

CMouseEventResult PhaseGraph::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  moved = true;
  mouseX = int32_t(where.h);
  mouseY = int32_t(where.v);
  // Without a button this is hovering. trackHover expects frame coordinates, so the point is
  // converted on a copy.
  if ((buttons & (kLButton | kRButton)) == 0) {
    CPoint frameWhere = where;
    localToFrame(frameWhere);
    return CMouseEventResult(trackHover(frameWhere, buttons));
  }
  if (marquee) {
    marqueeEndX = float(where.h);
    marqueeEndY = float(where.v);
    // Handles exist only while the graph is editable, and so does their selection by marquee.
    if (phaseEditable) {
      const double left = std::min(marqueeStartX, marqueeEndX), right = std::max(marqueeStartX, marqueeEndX);
      const double top = std::min(marqueeStartY, marqueeEndY), bottom = std::max(marqueeStartY, marqueeEndY);
      const bool adding = (buttons & kShift) != 0;
      for (int32_t b = 0; b < kBandCount; ++b) {
        if (!hasHandle(b)) continue;
        double hx, hy;
        getHandlePosition(b, hx, hy);
        hx += size.left;
        hy += size.top;
        const bool inside = hx >= left && hx <= right && hy >= top && hy <= bottom;
        // With Shift, handles inside are added and nothing is removed. Otherwise the selection
        // follows the rectangle both ways, and only bands whose state changes are reported.
        if (adding) {
          if (inside && !isBandSelected(b)) selectBand(b, true);
        } else if (inside != isBandSelected(b)) {
          selectBand(b, inside);
        }
      }
    }
    setDirty(true);
    return kMouseEventHandled;
  }
  if (zoomDrag != kZoomBarGrabNone) {
    const double e = frequencyOfZoomBarX(where.h - size.left, maxFrequency, width);
    const ZoomRange zoom = zoomBarDragTo(zoomDrag, {zoomLow, zoomHigh}, e, maxFrequency);
    zoomLow = zoom.low;
    zoomHigh = zoom.high;
    // The grid and the view limits follow from here, so the drag needs no dirty marking of its
    // own.
    clampZoom();
    return kMouseEventHandled;
  }
  return dragHandleTo(where, buttons);
}

CMouseEventResult PhaseGraph::dragHandleTo(const CPoint& where, const CButtonState& buttons) {
  if (handleDragBusy) return kMouseEventHandled;
  handleDragBusy = true;
  // A button or modifier changed in mid-drag closes the gesture and opens a new one at this point.
  // The reference row moves here too, so this move adds less than a pixel.
  if (buttons != dragButtons) {
    endHandleDrag();
    beginHandleDrag(where, buttons);
  }
  keepSelection = ModifierMasks::fineHeld(buttons);
  followHalfRate();
  double y = where.v;
  // Fine mode counts a tenth of the travel: 10 pixels act as 1.
  if (keepSelection) y = lastY + (y - lastY) * 0.1;
  if (dragParameter >= 0 && effect != nullptr) {
    // The value is read from the effect at each move, so a step adds to whatever the parameter
    // holds now.
    const double current = effect->getParameter(dragParameter);
    tag = dragParameter;
    // The full plot height spans the normalised range: 10 pixels down in a plot of 200 rows add
    // 0.05. bounceValue then holds the result inside the control's limits.
    value = float((y - lastY) / plotHeight + current);
    bounceValue();
    if (listener != nullptr) listener->valueChanged(this);
    tag = ownTag;
    setDirty(true);
    // Reported again under the control's own tag, with the new value still in place.
    if (listener != nullptr) listener->valueChanged(this);
  }
  lastX = int32_t(where.h);
  lastY = int32_t(where.v);
  handleDragBusy = false;
  return kMouseEventHandled;
}

CMouseEventResult PhaseGraph::onMouseUp(CPoint&, const CButtonState&) {
  // The moves have already set the selection, so releasing a marquee only removes the rectangle.
  if (marquee) {
    marquee = false;
    dragging = false;
    setDirty(true);
    return kMouseEventHandled;
  }
  if (hoverBand >= 0) endHandleDrag();
  // A press without a move is a click: the other bands are deselected unless the fine modifier was
  // held at the press.
  if (!moved && hoverBand >= 0) {
    if (!keepSelection)
      for (int32_t b = 0; b < kBandCount; ++b)
        if (b != hoverBand && isBandSelected(b)) selectBand(b, false);
    selectBand(hoverBand, !isBandSelected(hoverBand));
    lastBand = hoverBand;
  }
  // A zoom drag hides no cursor, so there is nothing to bring back after one.
  if (zoomDrag == kZoomBarGrabNone && cursorHidden) {
    // The cursor comes back where the handle went.
    double hx = pressHandleX, hy = pressHandleY;
    if (hoverBand >= 0) getHandlePosition(hoverBand, hx, hy);
    // If the handle went from row 100 to row 130, the cursor reappears 30 pixels below where it
    // was hidden.
    moveSavedCursor(float(hx - pressHandleX), float(hy - pressHandleY));
    setCursorVisible(true, true);
  }
  // The release drops the hover together with its selection. If the pointer is still on a handle,
  // the next trackHover selects that band again.
  selectBand(hoverBand, false);
  hoverBand = -1;
  zoomDrag = kZoomBarGrabNone;
  setDirty(true);
  return kMouseEventHandled;
}

// Drawing

void PhaseGraph::draw(CDrawContext* context) {
  if (context == nullptr || canvas == nullptr || backdrop == nullptr || curveLayer == nullptr ||
      zoomBarLayer == nullptr) {
    setDirty(false);
    return;
  }
  if (layersDirty || gridDirty) {
    layersDirty = false;
    if (gridDirty) {
      const std::size_t rows = std::size_t(std::min(plotHeight, canvas->height()));
      std::memcpy(canvas->pixels(), backdrop->pixels(), std::size_t(rowBytes) * rows);
      // Without a usable rate the last known maximum stays in force, 22050 Hz at the start.
      if (const float h = halfSampleRate(); h != 0.0f) maxFrequency = h;
      if (maxFrequency != lastMaxFrequency) {
        lastMaxFrequency = maxFrequency;
        zoomHigh = maxFrequency;
        const ZoomRange zoom = limitZoom({zoomLow, zoomHigh}, maxFrequency);
        zoomLow = zoom.low;
        zoomHigh = zoom.high;
      }
      drawGrid(canvas.get());
      gridDirty = false;
    }
    // Starting from a copy of the finished grid wipes the previous curves, texts and marquee
    // without drawing the grid again.
    std::memcpy(curveLayer->pixels(), canvas->pixels(), std::size_t(canvas->stride()) * canvas->height());
    drawCurves(curveLayer.get());
    // Has to follow drawCurves, which fills the column phases the text quotes.
    drawReadout(curveLayer.get());
    zoomBarLayer->drawZoomBar(zoomLow, zoomHigh, maxFrequency, width, plotHeight, displayFlags, false);
    if (marquee) drawMarquee(curveLayer.get());
  }
  // In a view shorter than the zoom bar the plot area shrinks to nothing instead of turning
  // negative.
  const CCoord plotBottom = std::max(size.top, size.bottom - kZoomBarHeight);
  curveLayer->draw(context, CRect(size.left, size.top, size.right, plotBottom), CPoint(0, 0));
  zoomBarLayer->draw(context, CRect(size.left, plotBottom, size.right, size.bottom), CPoint(0, 0));
  setDirty(false);
}

void PhaseGraph::drawGrid(CDIB* layer) {
  if (layer == nullptr || layer->pixels() == nullptr) return;
  std::memset(layer->pixels(), kGridBackground, std::size_t(layer->stride()) * layer->height());
  drawFrequencyGrid(layer, font1.get(), float(zoomLow), float(zoomHigh), maxFrequency, width, plotHeight,
                    displayFlags, -1);
  // At least two lines, because the spacing divides by one less than their number.
  const int32_t rows = std::max(2, gridRows);
  for (int32_t i = 0; i < rows; ++i) {
    // The first line falls on row 0 and the last on the bottom row: 7 lines over 301 rows are 50
    // rows apart.
    const int32_t y = i * (plotHeight - 1) / (rows - 1);
    layer->drawThickHorizontalLine(0.0f, float(width), float(y), 0.5f, kGridGrey, kGridGrey, kGridGrey, 1.0f);
    if (i == rows - 1) continue;
    char text[16];
    // Seven lines read -180, -120 and so on up to 120; the bottom line, 180, is skipped above and
    // has no label.
    std::snprintf(text, sizeof text, "%2.0fdeg", i * 360.0 / (rows - 1) - 180.0);
    const int32_t x = width - font1->getStringWidth(text) - 4;
    // Labels start 4 rows above their line but stay inside the plot: the one for row 0 starts at
    // row 2.
    const int32_t labelY = std::min(std::max(2, y - 4), plotHeight - 9);
    font1->drawString(*layer, x, labelY, text, 0xFFFFFF, 1.0f);
  }
}

void PhaseGraph::drawCurves(CDIB* layer) {
  if (layer == nullptr || layer->pixels() == nullptr) return;
  // 1, 2: colours, and the prototypes of the bands that are on, read once for the whole pass.
  for (int32_t b = 0; b < kBandCount; ++b) {
    CurveBand& band = curveBands[std::size_t(b)];
    // Cleared before the checks below, so a band that is skipped does not keep its state from the
    // last pass.
    band.contributes = false;
    band.previous = 0.0;
    if (effect == nullptr || wholeValue(bandValue(b, kBandState)) != kStateOn) continue;
    Plug::BandShape shape;
    if (!effect->getBandShape(b, true, shape)) continue;
    const int32_t colour = bandColourOfEffect(effect, b);
    // The colour has red in its lowest byte: 0x0000FF is pure red.
    band.red = colour & 0xFF;
    band.green = (colour >> 8) & 0xFF;
    band.blue = (colour >> 16) & 0xFF;
    band.prototype = shape.prototype;
    band.parallel = shape.parallel;
    band.contributes = isInShownGroup(b);
    const float phase = bandValue(b, kBandPhase);
    band.phaseAmount = std::isfinite(phase) ? double(phase) * 0.01 : 0.0;
  }

  const int32_t h = plotHeight;
  if (effect == nullptr || wholeValue(effect->getParameterValue(kIRPhase)) == 0) {
    // 3: no phase at all.
    layer->drawThickHorizontalLine(0.0f, float(width), float(h) * 0.5f, 2.0f, 255, 255, 255, 1.0f);
    // The readout then shows 0 degrees at every column.
    std::fill(phaseAtColumn.begin(), phaseAtColumn.end(), 0.0);
  } else {
    // 4, 5. Every segment spans at most one column, so it takes the curves' column path (the same
    // rectangle and covered areas as CDIB::drawThickLine, integrated column by column).
    const ZoomRange zoom{zoomLow, zoomHigh};
    double previousTotalRow = 0.0;
    for (int32_t x = 0; x < width; ++x) {
      const double f = frequencyOfColumn(x, zoom, width);
      // Serial bands multiply. Parallel bands add what they differ from 1, so a neutral band
      // changes neither result.
      Complex serial(1.0, 0.0), parallel(1.0, 0.0);
      for (CurveBand& band : curveBands) {
        if (!band.contributes) continue;
        Complex response;
        // The magnitude is kept and the analog phase scaled by the band's own amount: 0.5 halves
        // it, 0 removes it and -1 turns it round. The magnitude does not move the band's own curve
        // but counts once parallel bands are added in.
        if (phaseEditable && !band.parallel) {
          const AnalogSection* sections = band.prototype.sections;
          const int count = band.prototype.count;
          response = std::polar(analogMagnitude(sections, count, f),
                                analogPhase(sections, count, f) * band.phaseAmount);
        } else {
          response = curveResponse(band.prototype, f);
        }
        const double turns = wrappedTurns(response);
        if (x > 0)
          drawColumnSegment(*layer, float(x - 0.5), float(rowOfTurns(band.previous, h)), float(x + 0.5),
                            float(rowOfTurns(turns, h)), 1.0f, band.red, band.green, band.blue, 0.5f);
        // Column 0 only stores its value, as a segment needs the column before it. A jump across
        // half a turn therefore shows as a steep stroke through the plot.
        band.previous = turns;
        if (band.parallel)
          parallel += response - 1.0;
        else
          serial *= response;
      }
      const double total = wrappedTurns(serial * parallel);
      phaseAtColumn[std::size_t(x)] = total;
      const double row = rowOfTurns(total, h);
      if (x > 0)
        drawColumnSegment(*layer, float(x - 1), float(previousTotalRow), float(x), float(row), 2.0f, 255, 255,
                          255, 1.0f);
      previousTotalRow = row;
    }
  }
  // 6
  if (phaseEditable) drawHandles(layer);
}

void PhaseGraph::drawHandles(CDIB* layer) {
  for (int32_t b = 0; b < kBandCount; ++b) {
    if (!hasHandle(b)) continue;
    double x, y;
    getHandlePosition(b, x, y);
    const int32_t colour = bandColourOfEffect(effect, b);
    float red = float(colour & 0xFF), green = float((colour >> 8) & 0xFF),
          blue = float((colour >> 16) & 0xFF);
    float opacity = 1.0f;
    if (wholeValue(bandValue(b, kBandState)) == kStateBypassed) {
      // A bypassed band is pulled towards grey: a channel of 0 becomes 96 and one of 255 becomes
      // 159.
      red = float((int32_t(red) + 384) / 4);
      green = float((int32_t(green) + 384) / 4);
      blue = float((int32_t(blue) + 384) / 4);
      opacity = 0.5f;
    }
    const double radius = b == hoverBand || isBandSelected(b) ? 6.0 : 4.0;
    layer->drawHandleDisc(x, y, radius, red, green, blue, opacity, 255.0f);
  }
}

void PhaseGraph::drawReadout(CDIB* layer) {
  // Emptied first, so that the early return below leaves no text from an earlier position.
  cursorReadout[0] = '\0';
  graphReadout[0] = '\0';
  const int32_t x = mouseX - int32_t(size.left);
  if (layer == nullptr || x < 0 || x >= width) return;
  std::snprintf(cursorReadout.data(), cursorReadout.size(), "Cursor: %.1fHz",
                frequencyOfColumn(x, {zoomLow, zoomHigh}, width));
  // Turns become degrees: 0.25 reads as 90.00.
  std::snprintf(graphReadout.data(), graphReadout.size(), "Graph: %.2f deg",
                phaseAtColumn[std::size_t(x)] * 360.0);
  int32_t at = 32;
  // drawChar answers how far to advance, so each character starts where the one before it ended.
  for (const char* c = cursorReadout.data(); *c != '\0'; ++c)
    at += font1->drawChar(*layer, at, 4, *c, 0xFFFFFFFFu, 1.0f);
  font1->drawString(*layer, width - 130, 4, graphReadout.data(), 0xFFFFFF, 1.0f);
}

void PhaseGraph::drawMarquee(CDIB* layer) {
  if (layer == nullptr) return;
  // The corners are stored in the parent's coordinates and may lie in either order, so they are
  // sorted and moved to the layer's origin.
  const float x0 = std::min(marqueeStartX, marqueeEndX) - float(size.left);
  const float x1 = std::max(marqueeStartX, marqueeEndX) - float(size.left);
  const int32_t y0 = int32_t(std::min(marqueeStartY, marqueeEndY) - float(size.top));
  const int32_t y1 = int32_t(std::max(marqueeStartY, marqueeEndY) - float(size.top));
  // Rows outside the layer draw nothing, however far the pointer went.
  const int32_t first = std::max(y0, -1), last = std::min(y1, layer->height());
  // The rectangle is filled row by row at half opacity, and its first and last rows are drawn
  // solid as the edges.
  for (int32_t y = first; y <= last; ++y)
    layer->drawThickHorizontalLine(x0, x1, float(y) + 0.5f, 1.0f, 255, 255, 255,
                                   y == y0 || y == y1 ? 1.0f : 0.5f);
  layer->drawThickVerticalLine(x0 - 0.5f, float(y0), float(y1 + 1), 1.0f, 255, 255, 255, 1.0f);
  layer->drawThickVerticalLine(x1 + 0.5f, float(y0), float(y1 + 1), 1.0f, 255, 255, 255, 1.0f);
}
