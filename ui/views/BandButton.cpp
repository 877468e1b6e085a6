#include "ui/views/BandButton.h"

#include "ui/views/StandInBox.h"

using namespace VSTGUI;

CBandButton::CBandButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t altTag,
                         int32_t column, CBitmap* bitmap)
    : CMovieButton(size, listener, tag, bitmap), num(column), altTag(altTag) {}

void CBandButton::draw(CDrawContext* context) {
  drawStandInBox(context, size, "CBandButton");
  setDirty(false);
}
