/*
 * Keeps a list of window and frame pairs for lookup by handle, and passes the frames' reports on
 * to the one installed observer, if there is one.
 */
#include "platform/gui/FrameWindows.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace VSTGUI {

namespace {

FrameWindowObserver*& observer() {
  static FrameWindowObserver* o = nullptr;
  return o;
}

std::vector<std::pair<WindowHandle, CFrame*>>& frameWindows() {
  static std::vector<std::pair<WindowHandle, CFrame*>> list;
  return list;
}

}  // namespace

FrameWindowObserver* setFrameWindowObserver(FrameWindowObserver* o) {
  FrameWindowObserver* previous = observer();
  observer() = o;
  return previous;
}

CFrame* frameOfWindow(WindowHandle window) {
  if (window == 0) return nullptr;
  for (const auto& [handle, frame] : frameWindows())
    if (handle == window) return frame;
  return nullptr;
}

// The pair is listed before the observer hears of it, so frameOfWindow already works in the
// callback. A zero handle is reported but not listed.
void reportFrameWindowCreated(CFrame& frame, WindowHandle window) {
  if (window != 0) frameWindows().emplace_back(window, &frame);
  if (observer() != nullptr) observer()->frameWindowCreated(frame, window);
}

// Entries go by frame, not by handle, and before the callback, where frameOfWindow no longer finds
// this frame.
void reportFrameWindowDestroying(CFrame& frame, WindowHandle window) {
  auto& list = frameWindows();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.second == &frame; }),
             list.end());
  if (observer() != nullptr) observer()->frameWindowDestroying(frame, window);
}

void reportFrameWindowActivated(CFrame& frame, WindowHandle window, bool active) {
  if (observer() != nullptr) observer()->frameWindowActivated(frame, window, active);
}

}  // namespace VSTGUI
