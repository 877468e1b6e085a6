/*
 * Keeps a vector of windows, bottom first, and one active handle, and answers from them which
 * window lies under a point and which one gets a wheel. Each desktop registers itself as a window
 * locator and in a process-wide list, so a headless window being destroyed can be dropped from
 * whichever desktop holds it. A wheel passes the mouse hooks first, then goes to the active
 * window: a frame gets a packed message, a host window gets a record in hostWheels_.
 */
#include "platform/gui/HeadlessDesktop.h"

#include <algorithm>

namespace VSTGUI {

namespace {

// Built inside the first desktop's constructor, so it is ready for a desktop made during static
// initialisation and is destroyed after any desktop with static lifetime.
std::vector<HeadlessDesktop*>& liveDesktops() {
  static std::vector<HeadlessDesktop*> list;
  return list;
}

}  // namespace

HeadlessDesktop::HeadlessDesktop() {
  liveDesktops().push_back(this);
  registerWindowLocator(this);
}

HeadlessDesktop::~HeadlessDesktop() {
  unregisterWindowLocator(this);
  auto& list = liveDesktops();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

WindowHandle HeadlessDesktop::newHandle() {
  // Above every X resource id (those keep their top three bits clear), so headless and X11 windows of
  // one process never share a handle.
  static WindowHandle last = WindowHandle(1) << 29;
  return ++last;
}

// Reached from the HeadlessWindow destructor, so no entry is left pointing at a dead window. It
// calls nothing on the window itself.
void HeadlessDesktop::windowGone(WindowHandle window) {
  for (HeadlessDesktop* desktop : liveDesktops()) desktop->remove(window);
}

WindowHandle HeadlessDesktop::addHostWindow(const CRect& screenRect) {
  const WindowHandle handle = newHandle();
  windows_.push_back(Entry{handle, screenRect, nullptr});
  return handle;
}

bool HeadlessDesktop::place(CFrame& frame, const CPoint& screenOrigin) {
  HeadlessWindow* window = HeadlessWindow::of(&frame);
  if (window == nullptr) return false;
  const WindowHandle handle = window->handle();
  // The old entry goes first, so a window placed twice still has one entry and comes to the top.
  // active_ is left alone, so moving the active window keeps its focus.
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                [handle](const Entry& e) { return e.handle == handle; }),
                 windows_.end());
  window->setScreenOrigin(screenOrigin);
  windows_.push_back(Entry{handle, CRect(), window});
  return true;
}

void HeadlessDesktop::remove(WindowHandle window) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                [window](const Entry& e) { return e.handle == window; }),
                 windows_.end());
  if (active_ == window) active_ = 0;
}

// The pointer goes stale as soon as windows_ grows or shrinks, so it must not be held across a
// call that may place or close windows.
HeadlessDesktop::Entry* HeadlessDesktop::find(WindowHandle window) {
  for (Entry& e : windows_)
    if (e.handle == window) return &e;
  return nullptr;
}

// A frame's size is read anew on each call, so a resized frame needs no update here. A frame sized
// 0,0,200,100 at origin 50,30 gives 50,30,250,130.
CRect HeadlessDesktop::screenRectOf(const Entry& entry) {
  if (entry.frameWindow == nullptr) return entry.hostRect;
  CRect r;
  entry.frameWindow->frame()->getSize(&r);
  const CPoint origin = entry.frameWindow->screenOrigin();
  return r.offset(origin.h, origin.v);
}

void HeadlessDesktop::activate(WindowHandle window) {
  if (window == active_) return;
  const WindowHandle old = active_;
  // Set before either window is told, so a handler that activates another window in turn is
  // noticed below and the outer activation of this one is dropped.
  active_ = window;
  // Each report may close windows, so every step looks its window up again.
  if (Entry* e = find(old); e != nullptr && e->frameWindow != nullptr) e->frameWindow->activate(false);
  if (active_ != window) return;
  if (Entry* e = find(window); e != nullptr && e->frameWindow != nullptr) e->frameWindow->activate(true);
}

WindowHandle HeadlessDesktop::windowAt(const CPoint& screen) {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (screenRectOf(*it).pointInside(screen)) return it->handle;
  return 0;
}

bool HeadlessDesktop::wheel(const CPoint& screen, int32_t delta, CButtonState modifiers, uint32_t message) {
  MouseHookData data;
  data.screenPoint = screen;
  data.mouseData = packWheelDelta(delta);
  data.modifiers = modifiers;
  data.window = active_;
  setKeyboardModifiers(modifiers);
  if (mouseHooksWithhold(message, data)) return true;
  // Looked up after the hooks have run, since a hook may have closed the window.
  Entry* addressee = find(data.window);
  if (addressee == nullptr) return false;  // no window has the focus: the wheel goes nowhere
  if (addressee->frameWindow != nullptr)
    addressee->frameWindow->wheelMessage(message, data.mouseData, packScreenPoint(screen));
  else
    hostWheels_.push_back(HostWheel{data.window, message, screen, delta, keyboardModifiers()});
  return false;
}

}  // namespace VSTGUI
