#include "ui/views/EQGraph.h"

#include <cstring>

#include "ui/views/StandInBox.h"

using namespace VSTGUI;

EQGraph::EQGraph(const CRect& size, int32_t tag, CControlListener* listener, Plug* effect, CDIB* font,
                 CDIB* font2)
    : nControl(size, listener, tag), effect(effect), font(font), font2(font2) {}

void EQGraph::draw(CDrawContext* context) {
  drawStandInBox(context, size, "EQGraph");
  setDirty(false);
}

bool EQGraph::isTypeOf(const char* type) const {
  return std::strcmp(type, "EQGraph") == 0 || CControl::isTypeOf(type);
}

void EQGraph::valueChanged(CControl*) {}

void EQGraph::fillGroupMenu() { ++groupMenuFills; }

int32_t EQGraph::getPanelParameterAt(int32_t, int32_t) { return -1; }

void EQGraph::setRangeIndex(int32_t index) {
  rangeIndex = index;
  gridDirty = true;
  setDirty(true);
}

void EQGraph::setGroupA(int32_t group) {
  groupA = group;
  setDirty(true);
}

void EQGraph::setGroupB(int32_t group) {
  groupB = group;
  setDirty(true);
}

void EQGraph::setSelectionMask(uint32_t mask) {
  selectionMask = mask;
  setDirty(true);
}

void EQGraph::setAnalyserOn(bool on) { analyserOn = on; }

void EQGraph::setAnalyserDecay(double decay) { analyserDecay = decay; }

void EQGraph::setDisplayFlags(uint32_t flags) {
  displayFlags = flags;
  setDirty(true);
}

void EQGraph::setEditFlags(uint32_t flags) {
  editFlags = flags;
  setDirty(true);
}

void EQGraph::setGridDirty(bool dirty) {
  gridDirty = dirty;
  setDirty(dirty);
}

bool EQGraph::dropVanishedSources() {
  ++sourceDrops;
  return true;
}

void EQGraph::setKeyboard(nKeyboard* linked) { keyboard = linked; }

void EQGraph::setPrimarySource(AnalyserSourceCode code) { primarySource = code; }

void EQGraph::setSecondarySource(AnalyserSourceCode code) { secondarySource = code; }

void EQGraph::setAnalyserType(int32_t type) { analyserType = type; }

void EQGraph::setZoomBarMargin(bool margin) { zoomBarMargin = margin; }

int32_t EQGraph::trackHover(const CPoint& where, const CButtonState& buttons) {
  hoverPoint = where;
  hoverButtons = buttons;
  ++hoverCalls;
  return 1;
}
