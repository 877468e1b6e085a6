#include "ui/views/AnalyserButton.h"

#include "core/TagEnumeration.h"
#include "ui/views/StandInBox.h"

using namespace VSTGUI;

namespace {
constexpr int32_t kMenuStyle = 1025;
}

nAnalyserButton::nAnalyserButton(const CRect& size, CControlListener* listener, int32_t tag,
                                 CBitmap* background, Plug* effect)
    : COptionMenu(size, listener, tag, background, nullptr, kMenuStyle),
      notifyTag(kGUIAnalyserUpdated),
      effect(effect) {}

void nAnalyserButton::draw(CDrawContext* context) {
  drawStandInBox(context, size, "nAnalyserButton");
  setDirty(false);
}

void nAnalyserButton::valueChanged(CControl*) {}
