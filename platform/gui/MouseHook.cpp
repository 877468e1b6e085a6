/*
 * Keeps the process-wide state behind wheel routing: one list of hooks for all threads, the
 * registered window locators and the current modifier keys. A back end sets the modifiers, then
 * asks whether a hook withholds the message; that runs only the calling thread's newest hook, and
 * older ones run only if each procedure passes the message on. The state lives in function-local
 * statics, so it is built on first use.
 */
#include "platform/gui/MouseHook.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace VSTGUI {

namespace {

struct InstalledHook {
  MouseHookHandle handle;
  MouseHookProc proc;
  std::thread::id thread;
};

// Newest first. Handles are never reused, so a procedure that removes its own hook and then passes the
// message on finds nothing rather than a stranger.
struct HookChain {
  std::vector<InstalledHook> hooks;
  MouseHookHandle lastHandle = 0;
  int32_t refusals = 0;  // live ScopedRefusedMouseHooks
  int32_t refusedAttempts = 0;
};

HookChain& chain() {
  static HookChain c;
  return c;
}

std::vector<WindowLocator*>& locators() {
  static std::vector<WindowLocator*> list;
  return list;
}

CButtonState& modifiersNow() {
  static CButtonState m = 0;
  return m;
}

// Calls the first hook of the calling thread at or after `from` in the chain.
intptr_t callFrom(std::size_t from, int32_t code, uint32_t message, const MouseHookData& data) {
  const auto& hooks = chain().hooks;
  const std::thread::id me = std::this_thread::get_id();
  // Only one procedure is called here, and the list is not touched after it returns, so a
  // procedure may remove hooks, its own included, while it runs.
  for (std::size_t i = from; i < hooks.size(); ++i)
    if (hooks[i].thread == me) return hooks[i].proc(code, message, data);
  return 0;
}

}  // namespace

MouseHookHandle setMouseHook(MouseHookProc proc) {
  HookChain& c = chain();
  if (proc == nullptr) return 0;
  if (c.refusals > 0) {
    ++c.refusedAttempts;
    return 0;
  }
  const MouseHookHandle handle = ++c.lastHandle;
  // Inserting at the front keeps the list newest first, which makes a higher index an older hook.
  c.hooks.insert(c.hooks.begin(), InstalledHook{handle, proc, std::this_thread::get_id()});
  return handle;
}

bool unhookMouseHook(MouseHookHandle hook) {
  auto& hooks = chain().hooks;
  const auto it =
      std::find_if(hooks.begin(), hooks.end(), [hook](const InstalledHook& h) { return h.handle == hook; });
  if (hook == 0 || it == hooks.end()) return false;
  hooks.erase(it);
  return true;
}

intptr_t callNextMouseHook(MouseHookHandle hook, int32_t code, uint32_t message, const MouseHookData& data) {
  const auto& hooks = chain().hooks;
  const auto it =
      std::find_if(hooks.begin(), hooks.end(), [hook](const InstalledHook& h) { return h.handle == hook; });
  // A procedure that unhooks itself before passing the message on ends the chain here with 0, so
  // older hooks do not see that message.
  if (it == hooks.end()) return 0;
  return callFrom(std::size_t(it - hooks.begin()) + 1, code, message, data);
}

bool mouseHooksWithhold(uint32_t message, const MouseHookData& data) {
  return callFrom(0, kMouseHookAction, message, data) != 0;
}

int32_t installedMouseHookCount() { return int32_t(chain().hooks.size()); }

ScopedRefusedMouseHooks::ScopedRefusedMouseHooks() {
  // Only the outermost scope resets the count; nested scopes go on adding to the same one.
  if (chain().refusals++ == 0) chain().refusedAttempts = 0;
}

ScopedRefusedMouseHooks::~ScopedRefusedMouseHooks() { --chain().refusals; }

int32_t ScopedRefusedMouseHooks::attempts() const { return chain().refusedAttempts; }

void registerWindowLocator(WindowLocator* locator) {
  auto& list = locators();
  // A locator already in the list keeps its place, so registering it again does not make it the
  // one that answers.
  if (locator != nullptr && std::find(list.begin(), list.end(), locator) == list.end())
    list.push_back(locator);
}

void unregisterWindowLocator(WindowLocator* locator) {
  auto& list = locators();
  list.erase(std::remove(list.begin(), list.end(), locator), list.end());
}

WindowHandle windowFromPoint(const CPoint& screen) {
  auto& list = locators();
  return list.empty() ? 0 : list.back()->windowAt(screen);
}

CButtonState keyboardModifiers() { return modifiersNow(); }

void setKeyboardModifiers(CButtonState modifiers) {
  // Drops mouse button and double-click bits, so readers get modifier keys only.
  modifiersNow() = modifiers & (kShift | kControl | kAlt | kApple);
}

}  // namespace VSTGUI
