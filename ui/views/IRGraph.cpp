#include "ui/views/IRGraph.h"

#include <cstring>

#include "ui/views/StandInBox.h"

using namespace VSTGUI;

IRGraph::IRGraph(const CRect& size, int32_t tag, CControlListener* listener, Plug* effect, CDIB* font,
                 CDIB* font2)
    : nControl(size, listener, tag), effect(effect), font(font), font2(font2) {}

void IRGraph::draw(CDrawContext* context) {
  drawStandInBox(context, size, "IRGraph");
  setDirty(false);
}

bool IRGraph::isTypeOf(const char* type) const {
  return std::strcmp(type, "IRGraph") == 0 || CControl::isTypeOf(type);
}

void IRGraph::valueChanged(CControl*) {}

void IRGraph::setChannel(int32_t shown) {
  channel = shown;
  setDirty(true);
}

void IRGraph::setGridDirty(bool dirty) {
  gridStale = dirty;
  if (dirty) setDirty(true);
}
