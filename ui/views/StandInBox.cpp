#include "ui/views/StandInBox.h"

#include "platform/gui/CDrawContext.h"

using namespace VSTGUI;

void drawStandInBox(CDrawContext* context, const CRect& rect, const char* label) {
  if (context == nullptr || rect.width() <= 0 || rect.height() <= 0) return;
  context->setFillColor(MakeCColor(40, 40, 44));
  context->fillRect(rect);
  context->setFrameColor(MakeCColor(128, 128, 136));
  context->setLineWidth(1);
  context->drawRect(rect);
  context->setFont(kNormalFontSmall);
  context->setFontColor(MakeCColor(200, 200, 200));
  context->drawString(label, rect, false, kCenterText);
}
