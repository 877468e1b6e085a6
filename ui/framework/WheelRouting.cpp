/*
 * Brings wheel turns to the frame window under the pointer by way of a mouse hook. An observer
 * lists frame windows as they come and go and turns their activation into installing or removing
 * the hook. The hook procedure looks the window up in that list and hands the message to
 * frameWindowProc, which passes it to the CFrame. attachWheelRouting has to run before frames are
 * created, as only reported windows are listed.
 */
#include "ui/framework/WheelRouting.h"

#include <algorithm>

#include "core/WheelHook.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/FrameWindows.h"

using namespace VSTGUI;

// Both exist before any code runs (frames may be made from other files' static objects).
constinit std::vector<WindowHandle> FrameWindowList;
constinit MouseHookHandle wheelHookHandle = 0;

namespace {

class FrameWindowFollower : public FrameWindowObserver {
 public:
  constexpr FrameWindowFollower() = default;
  // Frames that outlive the library's own objects (at process exit) find no observer.
  ~FrameWindowFollower() override {
    // The observer can only be read by replacing it, so another object's registration is put back.
    FrameWindowObserver* current = setFrameWindowObserver(nullptr);
    if (current != this) setFrameWindowObserver(current);
  }
  void frameWindowCreated(CFrame&, WindowHandle window) override {
    // Listing a window once is enough, and 0 stands for no window.
    if (window != 0 &&
        std::find(FrameWindowList.begin(), FrameWindowList.end(), window) == FrameWindowList.end())
      FrameWindowList.push_back(window);
  }
  void frameWindowDestroying(CFrame&, WindowHandle window) override {
    FrameWindowList.erase(std::remove(FrameWindowList.begin(), FrameWindowList.end(), window),
                          FrameWindowList.end());
  }
  void frameWindowActivated(CFrame&, WindowHandle window, bool active) override {
    frameWindowProc(window, kWindowMessageActivate, active ? 1 : 0, 0);
  }
};

constinit FrameWindowFollower follower;

}  // namespace

void installWheelHook() {
  // The handle doubles as the installed mark, so repeated activations set one hook only.
  if (!useWheelHook.load() || wheelHookHandle != 0) return;
  wheelHookHandle = setMouseHook(&wheelHookProc);
}

void removeWheelHook() {
  if (!useWheelHook.load() || wheelHookHandle == 0) return;
  unhookMouseHook(wheelHookHandle);
  wheelHookHandle = 0;
}

intptr_t wheelHookProc(int32_t code, uint32_t message, const MouseHookData& data) {
  // Negative codes must go straight to the next hook, as the platform requires.
  if (code >= 0 && message == kWindowMessageMouseWheel) {
    const WindowHandle window = windowFromPoint(data.screenPoint);
    if (window != 0 &&
        std::find(FrameWindowList.begin(), FrameWindowList.end(), window) != FrameWindowList.end()) {
      frameWindowProc(window, kWindowMessageMouseWheel, data.mouseData, packScreenPoint(data.screenPoint));
      // A nonzero result swallows the message, so the window does not receive the same turn twice.
      return -1;
    }
  }
  return callNextMouseHook(wheelHookHandle, code, message, data);
}

intptr_t frameWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWindowMessageActivate:
      // Only the low word holds the activation state; the high word tells whether the window is
      // minimised.
      if ((wParam & 0xFFFF) != 0)
        installWheelHook();
      else
        removeWheelHook();
      break;
    case kWindowMessageMouseWheel:
    case kWindowMessageMouseHWheel:
      // A window without a frame is ignored.
      if (CFrame* frame = frameOfWindow(window)) frame->platformWheelMessage(message, wParam, lParam);
      break;
    default:
      break;
  }
  return 0;
}

bool attachWheelRouting() {
  setFrameWindowObserver(&follower);
  return true;
}
