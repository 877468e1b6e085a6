#pragma once
// The back end with a real window through libX11: the frame's surface is shown with XPutImage; pointer,
// buttons, keys and the pointer leaving the window reach the frame, and so does the keyboard focus coming
// and going (as the window's activation). Wheel buttons (4-7, the two axes) become wheel messages that
// take the mouse hooks' route first (see MouseHook.h). While open it also serves the cursor services
// (position, warp and a blank cursor while the cursor is hidden) and answers the window at a screen point.
#include <memory>

#include "platform/gui/MouseHook.h"
#include "platform/gui/PlatformServices.h"
#include "platform/gui/PlatformWindow.h"

namespace VSTGUI {

class X11Window : public PlatformWindow, public CursorBackend, public WindowLocator {
 public:
  // Null when the display cannot be opened or the window not created.
  static std::unique_ptr<X11Window> open(CFrame* frame, const PlatformParent& parent);
  ~X11Window() override;
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  const char* kind() const override { return "x11"; }
  bool isOpen() const override { return window_ != 0; }
  void setSize(CCoord width, CCoord height) override;
  void present(const CRect& rect) override;
  void pumpEvents() override;
  bool waitForEvents(int32_t timeoutMs) override;
  // Waits until the server has delivered everything sent to this window so far and handles it (tests
  // that send input through the server use it to stay in step).
  void syncEvents();

  // The window manager asked to close the window.
  bool closeRequested() const { return closeRequested_; }
  // The window has been mapped and shown at least once.
  bool isExposed() const { return exposed_; }
  unsigned long windowId() const { return window_; }
  WindowHandle handle() const override { return window_; }
  CPoint screenOrigin() const override;

  bool queryCursor(CPoint& position) override;
  void warpCursor(const CPoint& position) override;
  void setCursorHidden(bool hidden) override;
  bool queryDesktopSize(CPoint& size) override;
  WindowHandle windowAt(const CPoint& screen) override;

 private:
  struct Impl;
  X11Window(CFrame* frame, std::unique_ptr<Impl> impl);
  void handleButton(int button, bool press, unsigned state, int x, int y);
  void handleWheelButton(int button, unsigned state, const CPoint& screen);

  CFrame* frame_;
  std::unique_ptr<Impl> impl_;
  unsigned long window_ = 0;
  bool closeRequested_ = false;
  bool exposed_ = false;
  int lastButton_ = 0;
  uint32_t lastPressTime_ = 0;
  CPoint lastPressPoint_;
};

}  // namespace VSTGUI
