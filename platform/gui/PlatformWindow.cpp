/*
 * Chooses the back end for a frame: an X11 window when the parent asks for one and it opens,
 * otherwise a headless window.
 */
#include "platform/gui/PlatformWindow.h"

#include "platform/gui/HeadlessWindow.h"
#include "platform/gui/X11Window.h"

namespace VSTGUI {

std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame* frame, const PlatformParent* parent) {
  if (parent != nullptr && parent->kind == PlatformParent::kX11)
    if (std::unique_ptr<X11Window> window = X11Window::open(frame, *parent)) return window;
  return std::make_unique<HeadlessWindow>(frame, parent);
}

}  // namespace VSTGUI
