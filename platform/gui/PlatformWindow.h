#pragma once
// The small interface between a frame and the window that shows it. The frame draws into its own BGRA
// surface; a back end shows parts of that surface and feeds the frame's platform entry points with input.
#include <cstdint>
#include <memory>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

class CFrame;

// A window of the window system (an X window id, a headless window's number on its test desktop); 0 is
// no window.
using WindowHandle = uintptr_t;

// What a frame is opened on (the "system window" handed to the frame's constructor). A null parent means
// a headless frame.
struct PlatformParent {
  enum Kind { kHeadless = 0, kX11 = 1 };
  Kind kind = kHeadless;
  unsigned long x11ParentWindow = 0;  // 0: a top-level window of its own
  const char* x11Display = nullptr;   // null: $DISPLAY
  const char* title = "Halvorstine";
};

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;
  virtual const char* kind() const = 0;
  virtual bool isOpen() const = 0;
  // The frame's surface changed size.
  virtual void setSize(CCoord width, CCoord height) = 0;
  // Shows a freshly drawn part of the frame's surface (frame coordinates).
  virtual void present(const CRect& rect) = 0;
  // Delivers the input that arrived since the last call to the frame.
  virtual void pumpEvents() = 0;
  // Waits up to `timeoutMs` for input (nested loops of the kit's own prompts); false when no more input
  // can come (nothing queued on a headless back end, a closed window).
  virtual bool waitForEvents(int32_t timeoutMs) = 0;
  // The window as the window system names it, and where its top-left corner is on the screen.
  virtual WindowHandle handle() const { return 0; }
  virtual CPoint screenOrigin() const { return CPoint(); }
};

// Opens the back end a parent asks for; a window system that cannot be reached gives a headless back end.
std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame* frame, const PlatformParent* parent);

}  // namespace VSTGUI
