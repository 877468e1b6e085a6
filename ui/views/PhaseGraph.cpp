#include "ui/views/PhaseGraph.h"

#include <cstring>

#include "ui/views/StandInBox.h"

using namespace VSTGUI;

PhaseGraph::PhaseGraph(const CRect& size, int32_t tag, CControlListener* listener, Plug* effect, CDIB* font,
                       CDIB* font2)
    : nControl(size, listener, tag), effect(effect), font(font), font2(font2) {}

void PhaseGraph::draw(CDrawContext* context) {
  drawStandInBox(context, size, "PhaseGraph");
  setDirty(false);
}

bool PhaseGraph::isTypeOf(const char* type) const {
  return std::strcmp(type, "PhaseGraph") == 0 || CControl::isTypeOf(type);
}

void PhaseGraph::setGroup(int32_t shown) {
  group = shown;
  setDirty(true);
}

int32_t PhaseGraph::getHoveredParameter() { return -1; }

void PhaseGraph::setSelectionMask(uint32_t mask) {
  selectionMask = mask;
  setDirty(true);
}

void PhaseGraph::setPhaseEditable(bool editable) {
  if (editable == phaseEditable) return;
  phaseEditable = editable;
  setDirty(true);
}

int32_t PhaseGraph::trackHover(const CPoint& where, const CButtonState& buttons) {
  hoverPoint = where;
  hoverButtons = buttons;
  ++hoverCalls;
  return 1;
}
