#include "ui/views/Keyboard.h"

#include <cstring>

#include "core/Plug.h"
#include "ui/views/StandInBox.h"

using namespace VSTGUI;

nKeyboard::nKeyboard(const CRect& size, CControlListener* listener, int32_t tag, Plug* effect,
                     int32_t tagBase, int32_t bandCount, CDIB* fontStrip)
    : CControl(size, listener, tag),
      effect(effect),
      tagBase(tagBase),
      bandCount(bandCount),
      fontStrip(fontStrip),
      high(effect != nullptr ? effect->getSampleRate() * 0.5 : 22050.0) {}

void nKeyboard::draw(CDrawContext* context) {
  drawStandInBox(context, size, "nKeyboard");
  setDirty(false);
}

bool nKeyboard::isTypeOf(const char* type) const {
  return std::strcmp(type, "nKeyboard") == 0 || CControl::isTypeOf(type);
}

void nKeyboard::setSelectionMask(uint32_t mask) {
  selectionMask = mask;
  setDirty(true);
}

void nKeyboard::setRange(double from, double to) {
  low = from;
  high = to;
  setDirty(true);
}
