#pragma once
// The editor's top-level frame: before the kit sees a mouse-down it offers a click on a parameter control
// to the frame callback (the host's shortcuts), and it hands the wheel to the view under the pointer even
// while a drag holds the mouse. Its children are walked through iCGinterface like any framework
// container. User-interface thread only.
#include "platform/gui/CFrame.h"
#include "ui/framework/Containers.h"
#include "ui/framework/FrameCallback.h"

class CGFrame : public VSTGUI::CFrame, public iCGinterface {
 public:
  // The kit frame on a parent window (a PlatformParent, or null for a headless frame) for an editor.
  CGFrame(const VSTGUI::CRect& size, void* parentWindow, VSTGUI::VSTGUIEditorInterface* editor);
  ~CGFrame() override;

  void setFrameCallback(iVSTFrameCallbackInterface* callback) { frameCallback_ = callback; }
  iVSTFrameCallbackInterface* getFrameCallback() const { return frameCallback_; }

  // A click whose control the callback takes is consumed (handled, no moves or mouse-up); every other
  // click is the kit frame's.
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // The modal view when one is open, else the frame's direct child at the point; false with neither.
  bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  using VSTGUI::CFrame::onWheel;

  VSTGUI::CCView* getChildList() override { return getFirstChildNode(); }

 private:
  iVSTFrameCallbackInterface* frameCallback_ = nullptr;
};
