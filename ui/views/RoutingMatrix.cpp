#include "ui/views/RoutingMatrix.h"

#include <cstring>

#include "core/Plug.h"
#include "ui/views/StandInBox.h"

using namespace VSTGUI;

RoutingMatrix::RoutingMatrix(const CRect& size, CControlListener* listener, int32_t tag, Plug* effect,
                             const stbtt_fontinfo* font)
    : CControl(size, listener, tag),
      effect(effect),
      font(font),
      channels(effect != nullptr ? effect->getNumChannels() : 0) {}

void RoutingMatrix::draw(CDrawContext* context) {
  drawStandInBox(context, size, "RoutingMatrix");
  setDirty(false);
}

bool RoutingMatrix::isTypeOf(const char* type) const {
  return std::strcmp(type, "RoutingMatrix") == 0 || CControl::isTypeOf(type);
}

void RoutingMatrix::valueChanged(CControl*) {}
