#pragma once
// The kit frames' windows as the window system sees them: which frame a window shows (the window's user
// data), and one observer that hears of each frame window's creation, of its destruction (before the
// window goes) and of its activation, so that code above the kit can follow the frames without the kit
// knowing it.
//
// Thread contract: user-interface thread only; nothing here locks.
#include "platform/gui/PlatformWindow.h"

namespace VSTGUI {

class FrameWindowObserver {
 public:
  virtual ~FrameWindowObserver() = default;
  virtual void frameWindowCreated(CFrame& frame, WindowHandle window) = 0;
  // The frame is being destroyed; its window still exists.
  virtual void frameWindowDestroying(CFrame& frame, WindowHandle window) = 0;
  // The window became the active one (it has the keyboard focus), or stopped being it.
  virtual void frameWindowActivated(CFrame& frame, WindowHandle window, bool active) = 0;
};

// Installs the observer (not owned; null for none) and answers the one it replaces.
FrameWindowObserver* setFrameWindowObserver(FrameWindowObserver* observer);

// The live frame a window shows; null for any other window.
CFrame* frameOfWindow(WindowHandle window);

// The kit frame's reports.
void reportFrameWindowCreated(CFrame& frame, WindowHandle window);
void reportFrameWindowDestroying(CFrame& frame, WindowHandle window);
void reportFrameWindowActivated(CFrame& frame, WindowHandle window, bool active);

}  // namespace VSTGUI
