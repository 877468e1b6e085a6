#pragma once
// The small interface between a frame and the window that shows it. The frame draws into its own BGRA
// surface; a back end shows parts of that surface and feeds the frame's platform entry points with input.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

class CFrame;

// A window of the window system (an X window id, a headless window's number on its test desktop); 0 is
// no window.
using WindowHandle = uintptr_t;

// What a frame is opened on (the "system window" handed to the frame's constructor). A null parent means
// a headless frame. A host hands this across the plug-in library's boundary, where the library has a kit
// of its own, so it stays plain data: no virtual, no owner, nothing the two sides could build apart.
// The frame reads it when it is made; the caller keeps it (and what it points to) alive for as long as
// the frame is open.
struct PlatformParent {
  enum Kind : int32_t { kHeadless = 0, kX11 = 1 };
  Kind kind = kHeadless;
  unsigned long x11ParentWindow = 0;  // the host's window the frame's window goes in; 0: a top-level window
  const char* x11Display = nullptr;   // null: $DISPLAY
  const char* title = "Halvorstine";
  // Headless only: called on the frame's thread after each idle that drew, with the whole surface (B, G, R,
  // A bytes, rows top-down, colours premultiplied). The pixels are the frame's and valid during the call.
  void (*present)(void* user, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) = nullptr;
  void* presentUser = nullptr;
};
static_assert(std::is_standard_layout_v<PlatformParent> && std::is_trivially_copyable_v<PlatformParent>);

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
  // An idle (or a whole redraw) drew and showed what it had to; the surface is complete.
  virtual void frameDrawn() {}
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
