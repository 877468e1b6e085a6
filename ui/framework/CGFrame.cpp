#include "ui/framework/CGFrame.h"

#include "ui/framework/WheelRouting.h"

using namespace VSTGUI;

namespace {

// Every program that makes editor frames links this file, so the wheel routing follows the kit's frame
// windows from the start.
const bool wheelRoutingAttached = attachWheelRouting();

}  // namespace

CGFrame::CGFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor)
    : CFrame(size, parentWindow, editor) {}

CGFrame::~CGFrame() { frameCallback_ = nullptr; }

CMouseEventResult CGFrame::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (frameCallback_ != nullptr) {
    int32_t tag = -1;
    frameCallback_->getTagAt(where.h, where.v, tag);
    if (tag != -1 && frameCallback_->frameCallback(kFrameEventMouseDown, tag) != 0)
      return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  return CFrame::onMouseDown(where, buttons);
}

bool CGFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                      const CButtonState& buttons) {
  CView* target = getModalView();
  if (target == nullptr) target = getViewAt(where, false);
  if (target == nullptr) return false;
  target->remember();  // the view may remove itself while it handles the turn
  const bool used = target->onWheel(where, axis, distance, buttons);
  target->forget();
  return used;
}
