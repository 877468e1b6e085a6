#pragma once
// The back end without a screen: the frame's surface is the picture. Tests drive it like a user (mouse
// with the kit's button and modifier bits, wheel, keys), pump idle and read or save the pixels.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/CFrame.h"
#include "platform/gui/PlatformWindow.h"

namespace VSTGUI {

class HeadlessWindow : public PlatformWindow {
 public:
  // A headless parent may carry a present callback that is handed the whole surface after each idle
  // that drew.
  explicit HeadlessWindow(CFrame* frame, const PlatformParent* parent = nullptr);
  // Leaves the test desktop it was placed on.
  ~HeadlessWindow() override;
  const char* kind() const override { return "headless"; }
  bool isOpen() const override { return true; }
  void setSize(CCoord, CCoord) override {}
  void present(const CRect& rect) override { presented_.push_back(rect); }
  // Runs the input posted so far (see post).
  void pumpEvents() override;
  bool waitForEvents(int32_t) override { return !posted_.empty(); }
  // Every headless window has a number of its own; a test desktop gives it a place on the screen.
  WindowHandle handle() const override { return handle_; }
  CPoint screenOrigin() const override { return screenOrigin_; }
  void setScreenOrigin(const CPoint& origin) { screenOrigin_ = origin; }
  // Hands the whole surface to the parent's present callback, when it has one.
  void frameDrawn() override;

  // The frame a headless window shows (null when the frame is not headless).
  static HeadlessWindow* of(CFrame* frame);
  CFrame* frame() const { return frame_; }

  CMouseEventResult mouseDown(CCoord x, CCoord y, CButtonState buttons = kLButton) {
    return frame_->platformMouseDown(CPoint(x, y), buttons);
  }
  CMouseEventResult mouseMove(CCoord x, CCoord y, CButtonState buttons = 0) {
    return frame_->platformMouseMoved(CPoint(x, y), buttons);
  }
  CMouseEventResult mouseUp(CCoord x, CCoord y, CButtonState buttons = kLButton) {
    return frame_->platformMouseUp(CPoint(x, y), buttons);
  }
  // A press and release at one point.
  void click(CCoord x, CCoord y, CButtonState buttons = kLButton) {
    mouseDown(x, y, buttons);
    mouseUp(x, y, buttons);
  }
  // Straight to the frame's wheel handler, as a host that delivers the wheel itself does (the window
  // system's route, through the mouse hooks, is HeadlessDesktop::wheel).
  bool wheel(CCoord x, CCoord y, float distance, CButtonState buttons = 0,
             CMouseWheelAxis axis = kMouseWheelAxisY) {
    return frame_->platformWheel(CPoint(x, y), axis, distance, buttons);
  }
  void mouseLeave() { frame_->platformMouseExited(); }
  // The window becomes active (it has the keyboard focus) or inactive.
  void activate(bool active) { frame_->platformActivate(active); }
  // A window message of the wheel as the window system delivers it (see MouseHook.h).
  bool wheelMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return frame_->platformWheelMessage(message, wParam, lParam);
  }
  int32_t keyDown(const CKeyCode& key) { return frame_->platformKeyDown(key); }
  int32_t keyUp(const CKeyCode& key) { return frame_->platformKeyUp(key); }
  void idle() { frame_->idle(); }
  // Queues input for the next pumpEvents (the frame's idle), as a window system would deliver it; this is
  // how a test reaches a nested loop that runs while a call is still under way.
  void post(std::function<void()> input) { posted_.push_back(std::move(input)); }

  // 0xAARRGGBB of a frame pixel.
  uint32_t pixel(CCoord x, CCoord y) const { return frame_->getPixel(x, y); }
  // The frame's picture as an RGB PNG file.
  bool writePng(const std::string& path) const;
  // The rectangles shown since the last call.
  std::vector<CRect> takePresented() {
    std::vector<CRect> r;
    r.swap(presented_);
    return r;
  }

 private:
  CFrame* frame_;
  WindowHandle handle_;
  CPoint screenOrigin_;
  std::vector<CRect> presented_;
  std::deque<std::function<void()>> posted_;
  void (*present_)(void*, const uint8_t*, int32_t, int32_t, int32_t) = nullptr;
  void* presentUser_ = nullptr;
};

}  // namespace VSTGUI
