#pragma once
// Mouse-wheel routing for the editors' frames. A window system that sends the wheel to the window with
// the keyboard focus (usually the host's) would never let an editor under the pointer see it, so while a
// frame window is active a mouse hook on the user-interface thread hands every wheel over one of the
// process's frame windows straight to that frame window's procedure and withholds it from its addressee.
// Where the window system already sends the wheel to the window under the pointer (X11), the hook hands
// each notch to the frame it was sent to anyway and withholds the original: still exactly one delivery.
// `useWheelHook` (core/WheelHook.h) switches the mechanism off for hosts that deliver the wheel to the
// effect themselves.
//
// The kit reports its frame windows through the frame-window observer (platform/gui/FrameWindows.h): a
// created window joins FrameWindowList, a frame being destroyed leaves it before its window goes, and
// activation installs the hook (deactivation removes it). A destroyed frame leaves the hook in place
// until the next deactivation; a wheel then finds no listed window and passes on.
//
// Thread contract: user-interface thread only (the thread the hook is installed for); the list and the
// hook handle are not locked.
#include <cstdint>
#include <vector>

#include "platform/gui/MouseHook.h"

// The windows of all live kit frames, in creation order, each once.
extern std::vector<VSTGUI::WindowHandle> FrameWindowList;
// The one wheel hook of the process; 0 while none is installed.
extern VSTGUI::MouseHookHandle wheelHookHandle;

// Installs the hook for the calling thread when `useWheelHook` is set and none is installed; a refused
// installation leaves the handle 0 (the next activation tries again).
void installWheelHook();
// Removes the hook when `useWheelHook` is set and one is installed.
void removeWheelHook();
// The hook procedure: code < 0 and everything but a vertical wheel over a listed frame window pass on to
// the next hook; such a wheel goes to that window's frameWindowProc and is withheld (-1).
intptr_t wheelHookProc(int32_t code, uint32_t message, const VSTGUI::MouseHookData& data);
// The framework's part of a frame window's procedure: activation (a nonzero low word of wParam) installs
// the hook and deactivation removes it; a wheel message (delta in the high word of wParam, the screen
// point packed into lParam) goes to the kit's handling of the window's frame. Answers 0.
intptr_t frameWindowProc(VSTGUI::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Makes the routing follow the kit's frame windows (done once when the framework is loaded).
bool attachWheelRouting();
