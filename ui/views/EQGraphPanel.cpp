// The frequency-response graph's band detail panel (its nine regions, drawing, clicks, group, type and
// subtype menus, value box) and the readout lines.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Plug.h"
#include "ui/framework/CDIB.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphInternal.h"

using namespace VSTGUI;
using namespace eqgraph;

void EQGraph::openGroupMenu(int32_t, const CRect&) {}

int32_t EQGraph::getPanelParameterAt(int32_t, int32_t) { return -1; }

void EQGraph::layoutBandPanel(int32_t) {}

void EQGraph::drawBandPanel(CDIB*) {}

int32_t EQGraph::panelRegionAt(const CPoint&) const { return -1; }

CMouseEventResult EQGraph::panelMouseDown(int32_t, CPoint&, const CButtonState&) {
  return kMouseEventNotHandled;
}

void EQGraph::fillSubtypeMenu(int32_t) {}

int32_t EQGraph::readoutMode() const { return 0; }

void EQGraph::drawReadout(CDIB*, int32_t) {}
