#include "ui/views/MeterSection.h"

#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CDrawContext.h"
#include "ui/framework/LayoutFlags.h"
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

int32_t meterSectionWidth(uint32_t flags, int32_t channels) {
  using namespace LayoutFlags;
  const bool master = flags & kMasterMeters;
  const bool small = flags & kSmallMasterMeters;
  const int32_t overlap = master && !small ? -3 : 0;
  const int32_t channelPart = (flags & kChannelMeters) ? channels * 66 + overlap : (small ? 0 : -3);
  return master ? channelPart + (small ? 66 : 133) : channelPart;
}

int32_t meterSection::getWidth() {
  return meterSectionWidth(layoutFlags, effect != nullptr ? effect->getNumChannels() : 0);
}

void meterSection::rebuild() { ++rebuilds; }
