#include "ui/views/MeterSection.h"

#include "core/TagEnumeration.h"
#include "platform/gui/CDrawContext.h"
#include "ui/views/StandInBox.h"

using namespace VSTGUI;

meterSection::meterSection(const CRect& size, CFrame* frame, Plug* effect, VGEditor* editor,
                           uint32_t layoutFlags)
    : nPage(size, frame, nullptr, kGUIMeterSection, 0),
      effect(effect),
      editor(editor),
      layoutFlags(layoutFlags) {
  setTransparency(true);
}

void meterSection::drawBackgroundRect(CDrawContext* context, const CRect& updateRect) {
  context->pushClipRect(updateRect);
  drawStandInBox(context, CRect(0, 0, size.width(), size.height()), "meterSection");
  context->popClipRect();
}

int32_t meterSection::getWidth() { return 0; }

void meterSection::rebuild() { ++rebuilds; }
