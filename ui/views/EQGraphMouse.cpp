// The frequency-response graph's mouse editing: finding handles, hover and the panel's grace period, new
// bands, bypass and delete, handle and zoom-bar drags, the marquee and the embedded type menu's choice.
#include <algorithm>
#include <cmath>

#include "core/Plug.h"
#include "ui/framework/CDIB.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphInternal.h"

using namespace VSTGUI;
using namespace eqgraph;

// The kit hands a view the release and button-less moves only after it took the press, and the press is not
// taken until handle editing comes: so the press ends an open wheel edit, and so does the editor's hover
// tracking once the pointer moves with no button held.
CMouseEventResult EQGraph::onMouseDown(CPoint&, const CButtonState&) {
  endWheelEdit();
  return kMouseEventNotHandled;
}

CMouseEventResult EQGraph::onMouseUp(CPoint&, const CButtonState&) {
  endWheelEdit();
  return kMouseEventNotHandled;
}

CMouseEventResult EQGraph::onMouseMoved(CPoint&, const CButtonState& buttons) {
  if ((buttons & (kLButton | kMButton | kRButton)) == 0) endWheelEdit();
  return kMouseEventNotHandled;
}

CMouseEventResult EQGraph::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

CMouseEventResult EQGraph::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

int32_t EQGraph::findHandleAt(const CPoint&, bool, double) {
  refreshMaximumFrequency();
  return -1;
}

int32_t EQGraph::trackHover(const CPoint& where, const CButtonState& buttons) {
  if ((buttons & (kLButton | kMButton | kRButton)) == 0 && where != wheelPoint) endWheelEdit();
  hoverPoint = where;
  hoverButtons = buttons;
  ++hoverCalls;
  return 1;
}

void EQGraph::beginBandDrag(const CPoint&, const CButtonState&) {}

void EQGraph::endBandDrag(const CPoint&, const CButtonState&) {}

void EQGraph::valueChanged(CControl*) {}

void EQGraph::drawMarquee(CDIB*) {}
