#include "ui/views/BandStrips.h"

#include <algorithm>

#include "core/TagEnumeration.h"
#include "platform/gui/CDrawContext.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/views/StandInBox.h"

using namespace VSTGUI;

int32_t bandStripsHeight(uint32_t flags) {
  using namespace LayoutFlags;
  if (!(flags & kStrips)) return 0;
  const bool text = flags & kTextStrips;
  const int32_t pitch = text ? 22 : 63;
  const int32_t header =
      ((flags & kNumberRow) ? 61 : 41) + ((flags & kSubtypeRow) ? 22 : 0) + ((flags & kGroupsRow) ? 22 : 0);
  return header + 3 * pitch + 8 + ((flags & kExtraRow) ? pitch + 17 : 0) + (text ? 10 : 0) + 2;
}

bandStrips::bandStrips(const CRect& size, CFrame* frame, Plug* effect, CControlListener* listener)
    : nPage(size, frame, nullptr, kGUIStripsChanged, 0), effect(effect), listener(listener) {}

void bandStrips::drawBackgroundRect(CDrawContext* context, const CRect& updateRect) {
  context->pushClipRect(updateRect);
  drawStandInBox(context, CRect(0, 0, size.width(), size.height()), "bandStrips");
  context->popClipRect();
}

void bandStrips::setDragging(bool dragging) { scrollDrag = dragging; }

int32_t bandStrips::getBandOrder(int32_t* order) {
  if (order != nullptr) std::copy_n(bandOrder.begin(), stripCount, order);
  return stripCount;
}

void bandStrips::setBandOrder(const int32_t* order, int32_t count) {
  stripCount = order != nullptr ? std::clamp(count, 0, kMaxStrips) : 0;
  std::copy_n(order != nullptr ? order : bandOrder.data(), stripCount, bandOrder.begin());
}

void bandStrips::rebuildStrips(uint32_t layoutFlags) {
  rebuildFlags = layoutFlags;
  ++rebuilds;
}
