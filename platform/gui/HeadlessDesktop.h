#pragma once
// A screen for tests of the headless back end: windows with screen rectangles in stacking order (headless
// frames' windows placed on it, and plain host windows that are no frame), and one active window, which
// has the keyboard focus and is therefore the addressee of every wheel, as on a window system that sends
// the wheel to the focus window whatever lies under the pointer. While it lives it answers the window at
// a screen point (windowFromPoint), and its wheels take the window system's route: the mouse hooks first,
// then the addressee unless a hook withheld it.
//
// Thread contract: the test's thread (the kit's user-interface thread) only.
#include <vector>

#include "platform/gui/HeadlessWindow.h"
#include "platform/gui/MouseHook.h"

namespace VSTGUI {

class HeadlessDesktop : public WindowLocator {
 public:
  // A wheel that reached a host window.
  struct HostWheel {
    WindowHandle window;
    uint32_t message;
    CPoint screenPoint;
    int32_t delta;
    CButtonState modifiers;
  };

  HeadlessDesktop();
  ~HeadlessDesktop() override;
  HeadlessDesktop(const HeadlessDesktop&) = delete;
  HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

  // A window of the host's, on top of the others; answers its handle.
  WindowHandle addHostWindow(const CRect& screenRect);
  // Puts a headless frame's window on top with its top-left corner at a screen point; false when the
  // frame is not headless. A frame window already on the desktop moves.
  bool place(CFrame& frame, const CPoint& screenOrigin);
  // Takes a window off the desktop (a destroyed headless window leaves by itself). Losing the active
  // window leaves no window active, without telling the one that left.
  void remove(WindowHandle window);
  // Gives the keyboard focus to a window (0: to none): the window that had it is deactivated first, then
  // the new one activated; frame windows hear both.
  void activate(WindowHandle window);
  WindowHandle activeWindow() const { return active_; }

  // The topmost window containing the point; 0 over the bare desktop.
  WindowHandle windowAt(const CPoint& screen) override;
  // A wheel turned by `delta` (kWheelDelta per notch, positive away from the user) at a screen point with
  // modifier keys held. Answers true when a hook withheld it; otherwise the active window got it.
  bool wheel(const CPoint& screen, int32_t delta, CButtonState modifiers = 0,
             uint32_t message = kWindowMessageMouseWheel);
  // What the host windows received, in order.
  const std::vector<HostWheel>& hostWheels() const { return hostWheels_; }

  // A fresh window number (headless windows and host windows share the range).
  static WindowHandle newHandle();
  // A headless window is destroyed: every desktop forgets it.
  static void windowGone(WindowHandle window);

 private:
  struct Entry {
    WindowHandle handle;
    CRect hostRect;               // a host window's rectangle
    HeadlessWindow* frameWindow;  // null for a host window
  };
  Entry* find(WindowHandle window);
  static CRect screenRectOf(const Entry& entry);

  std::vector<Entry> windows_;  // bottom first
  WindowHandle active_ = 0;
  std::vector<HostWheel> hostWheels_;
};

}  // namespace VSTGUI
