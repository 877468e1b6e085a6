#pragma once
// The screen services the kit and its users need beyond a window: the cursor (position and visibility),
// the desktop size, a millisecond clock and the wall clock. One process-wide object answers them; tests
// install a fake.
#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;
  // Cursor position in screen coordinates.
  virtual CPoint getCursorPos() = 0;
  virtual void setCursorPos(const CPoint& position) = 0;
  // Changes the cursor's display count by one (up to show) and answers the new count; the cursor shows
  // while the count is 0 or more, so one hide needs one show.
  virtual int32_t showCursor(bool show) = 0;
  // Width and height of the desktop.
  virtual CPoint getDesktopSize() = 0;
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual uint32_t getTickCount() = 0;
  // The wall-clock time in whole seconds, as the C library's time() gives it (meter peak holds, the
  // graph's grace periods).
  virtual int64_t getWallClockSeconds() = 0;
};

// The services in force (the system's unless replaced).
PlatformServices& platformServices();
// Installs `services` (not owned; null restores the system's) and answers the one it replaces.
PlatformServices* setPlatformServices(PlatformServices* services);

// A window back end that owns a real pointer registers here, and the system services use it.
class CursorBackend {
 public:
  virtual ~CursorBackend() = default;
  virtual bool queryCursor(CPoint& position) = 0;
  virtual void warpCursor(const CPoint& position) = 0;
  virtual void setCursorHidden(bool hidden) = 0;
  virtual bool queryDesktopSize(CPoint& size) = 0;
};
void registerCursorBackend(CursorBackend* backend);
void unregisterCursorBackend(CursorBackend* backend);

// Services for tests: a cursor and a clock that only move when told, with a record of the calls.
class FakePlatformServices : public PlatformServices {
 public:
  CPoint getCursorPos() override { return cursor; }
  void setCursorPos(const CPoint& position) override {
    cursor = position;
    cursorMoves.push_back(position);
  }
  int32_t showCursor(bool show) override {
    displayCount += show ? 1 : -1;
    (show ? shows : hides) += 1;
    return displayCount;
  }
  CPoint getDesktopSize() override { return desktop; }
  uint32_t getTickCount() override { return ticks; }
  int64_t getWallClockSeconds() override { return wallClockSeconds; }
  bool cursorVisible() const { return displayCount >= 0; }

  CPoint cursor;
  std::vector<CPoint> cursorMoves;
  int32_t displayCount = 0;
  int32_t shows = 0;
  int32_t hides = 0;
  CPoint desktop{1920, 1080};
  uint32_t ticks = 0;
  // Some fixed moment well after 1970, so code that takes 0 for "never" is not misled.
  int64_t wallClockSeconds = 1'700'000'000;
};

// Installs a fake for the length of a scope.
class ScopedPlatformServices {
 public:
  explicit ScopedPlatformServices(PlatformServices* services) : previous_(setPlatformServices(services)) {}
  ~ScopedPlatformServices() { setPlatformServices(previous_); }
  ScopedPlatformServices(const ScopedPlatformServices&) = delete;
  ScopedPlatformServices& operator=(const ScopedPlatformServices&) = delete;

 private:
  PlatformServices* previous_;
};

}  // namespace VSTGUI
