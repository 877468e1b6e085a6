#pragma once
// The route a mouse wheel takes through the window system, the same on every back end: a window back end
// that is about to deliver a wheel first hands it to the mouse hooks of the user-interface thread, newest
// first, and delivers it to its addressee only when none of them withheld it. Beside the hooks: the window
// at a screen point (the window system's answer, or a test desktop's), the keyboard state the message was
// made under, and the packing of wheel messages (Win32's layout: delta in the high word of wParam, the
// screen point as x low / y high in lParam).
//
// Thread contract: hooks belong to the thread that installs them and run only for wheels that thread
// delivers; everything here is used on the user-interface thread and takes no lock.
#include <cstdint>

#include "platform/gui/GuiTypes.h"
#include "platform/gui/PlatformWindow.h"

namespace VSTGUI {

// Window messages of the wheel's route, numbered as Win32 numbers them.
constexpr uint32_t kWindowMessageActivate = 0x0006;
constexpr uint32_t kWindowMessageMouseMove = 0x0200;
constexpr uint32_t kWindowMessageMouseWheel = 0x020A;
constexpr uint32_t kWindowMessageMouseHWheel = 0x020E;
// One notch of a wheel.
constexpr int32_t kWheelDelta = 120;
// The code a back end calls the hooks with; negative codes must be passed on untouched.
constexpr int32_t kMouseHookAction = 0;

// The hook's picture of a wheel.
struct MouseHookData {
  CPoint screenPoint;
  uint32_t mouseData = 0;      // the signed wheel delta in the high word
  CButtonState modifiers = 0;  // modifier keys held
  WindowHandle window = 0;     // the addressee
};

// The delta in the high word of a wheel message's wParam (or a hook's mouse data), and back.
constexpr uint32_t packWheelDelta(int32_t delta) { return uint32_t(uint16_t(int16_t(delta))) << 16; }
constexpr int32_t wheelDeltaOf(uintptr_t wParam) { return int16_t(uint16_t(wParam >> 16)); }
// Whole notches of a delta, towards zero: a fine-grained wheel's 60 is no step at all.
constexpr int32_t wheelStepsOf(int32_t delta) { return delta / kWheelDelta; }
// A screen point in a message's lParam: x in the low 16 bits, y in the high 16 bits, each signed, so
// positions left of or above the desktop's origin survive.
constexpr intptr_t packScreenPoint(const CPoint& p) {
  return intptr_t(uint32_t(uint16_t(int16_t(p.h))) | uint32_t(uint16_t(int16_t(p.v))) << 16);
}
inline CPoint unpackScreenPoint(intptr_t lParam) {
  return CPoint(int16_t(uint16_t(uintptr_t(lParam))), int16_t(uint16_t(uintptr_t(lParam) >> 16)));
}

// A hook procedure: nonzero withholds the message from its addressee.
using MouseHookProc = intptr_t (*)(int32_t code, uint32_t message, const MouseHookData& data);
// An installed hook; 0 is none.
using MouseHookHandle = uintptr_t;

// Installs a hook for the calling thread on top of its others; 0 when the window system refuses.
MouseHookHandle setMouseHook(MouseHookProc proc);
// Removes a hook (also from inside a hook procedure); false when it is not installed.
bool unhookMouseHook(MouseHookHandle hook);
// Hands a message on to the hook installed before `hook` on its thread; 0 when there is none.
intptr_t callNextMouseHook(MouseHookHandle hook, int32_t code, uint32_t message, const MouseHookData& data);
// Back ends: runs the calling thread's hooks on a message about to be delivered; true when one withheld it.
bool mouseHooksWithhold(uint32_t message, const MouseHookData& data);
// The hooks installed for all threads.
int32_t installedMouseHookCount();

// Tests: while one lives, setMouseHook refuses (answers 0), as a window system that is out of resources
// would; `attempts` counts the refused calls.
class ScopedRefusedMouseHooks {
 public:
  ScopedRefusedMouseHooks();
  ~ScopedRefusedMouseHooks();
  ScopedRefusedMouseHooks(const ScopedRefusedMouseHooks&) = delete;
  ScopedRefusedMouseHooks& operator=(const ScopedRefusedMouseHooks&) = delete;
  int32_t attempts() const;
};

// What answers the window at a screen point: a window system connection, or a test desktop. The one
// registered last answers.
class WindowLocator {
 public:
  virtual ~WindowLocator() = default;
  // The deepest window under the point; 0 over no window.
  virtual WindowHandle windowAt(const CPoint& screen) = 0;
};
void registerWindowLocator(WindowLocator* locator);
void unregisterWindowLocator(WindowLocator* locator);
// The window under a screen point; 0 when nothing can tell.
WindowHandle windowFromPoint(const CPoint& screen);

// The modifier keys held when the input being handled was made. Back ends set it before they hand a
// message on; readers are the handlers of that message.
CButtonState keyboardModifiers();
void setKeyboardModifiers(CButtonState modifiers);

}  // namespace VSTGUI
