/*
 * Answers cursor, desktop and clock requests through one replaceable object. Callers get the
 * installed replacement if there is one, otherwise a built-in object that forwards to the
 * registered window back ends. The most recently registered back end answers queries and moves the
 * pointer, while a change of visibility goes to all of them. Back ends register with the built-in
 * object even while a replacement is in force.
 */
#include "platform/gui/PlatformServices.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace VSTGUI {

namespace {

// Without a window back end the cursor is only remembered, so drags that hide and restore it still
// behave; the desktop is a common monitor size.
class SystemServices : public PlatformServices {
 public:
  CPoint getCursorPos() override {
    CPoint p;
    if (!backends.empty() && backends.back()->queryCursor(p)) return p;
    return remembered;
  }
  void setCursorPos(const CPoint& position) override {
    // Remembered even when a back end moves the pointer, so there is an answer if a later query
    // fails.
    remembered = position;
    if (!backends.empty()) backends.back()->warpCursor(position);
  }
  int32_t showCursor(bool show) override {
    const bool wasHidden = count < 0;
    count += show ? 1 : -1;
    const bool hidden = count < 0;
    // Back ends hear only of crossings between 0 and -1. Two hides take the count to -2 but send
    // one call, and it takes two shows to bring the cursor back.
    if (hidden != wasHidden)
      for (CursorBackend* b : backends) b->setCursorHidden(hidden);
    return count;
  }
  CPoint getDesktopSize() override {
    CPoint size;
    if (!backends.empty() && backends.back()->queryDesktopSize(size)) return size;
    return CPoint(1920, 1080);
  }
  uint32_t getTickCount() override {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, which gives the wrap at 2^32.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  int64_t getWallClockSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }

  std::vector<CursorBackend*> backends;
  CPoint remembered;
  int32_t count = 0;
};

SystemServices& systemServices() {
  static SystemServices services;
  return services;
}

PlatformServices*& current() {
  static PlatformServices* services = nullptr;
  return services;
}

}  // namespace

PlatformServices& platformServices() {
  PlatformServices* s = current();
  return s != nullptr ? *s : systemServices();
}

PlatformServices* setPlatformServices(PlatformServices* services) {
  PlatformServices* previous = current();
  current() = services;
  return previous;
}

void registerCursorBackend(CursorBackend* backend) {
  auto& list = systemServices().backends;
  if (backend != nullptr && std::find(list.begin(), list.end(), backend) == list.end()) {
    list.push_back(backend);
    // A window opened while the cursor is hidden missed the earlier call, so it is told now.
    if (systemServices().count < 0) backend->setCursorHidden(true);
  }
}

void unregisterCursorBackend(CursorBackend* backend) {
  auto& list = systemServices().backends;
  list.erase(std::remove(list.begin(), list.end(), backend), list.end());
}

}  // namespace VSTGUI
