#pragma once
// Timers of the user-interface thread. A timer is set from any thread but fires only on the thread that
// pumps the loop (the UI thread: the X11 window's loop, the host program, or a test), so whatever a timer
// procedure touches is touched by that one thread. Time comes from a clock that tests replace by a
// manual one and advance by hand; nothing here sleeps unless asked to wait.
#include <cstdint>
#include <mutex>
#include <vector>

using TimerId = std::uintptr_t;  // 0 is never a timer
using TimerProc = void (*)(TimerId id, std::uint64_t nowMs);

class UiClock {
 public:
  virtual ~UiClock() = default;
  virtual std::uint64_t nowMs() = 0;
};

// Milliseconds of the system's monotonic clock.
class SteadyUiClock : public UiClock {
 public:
  std::uint64_t nowMs() override;
};

// A clock that moves only when told to.
class ManualUiClock : public UiClock {
 public:
  std::uint64_t nowMs() override;
  void set(std::uint64_t ms);

 private:
  std::mutex mutex_;
  std::uint64_t now_ = 0;
};

class UiLoop {
 public:
  // The process-wide loop, on the steady clock until told otherwise.
  static UiLoop& get();

  // A periodic timer; answers its id, 0 when it cannot be set (no procedure, interval 0).
  TimerId setTimer(std::uint32_t intervalMs, TimerProc proc);
  // Answers false for an id that is not running.
  bool killTimer(TimerId id);
  int timerCount() const;

  // Runs every timer that is due now, each once (late timers do not fire twice), and answers how many ran.
  // A timer killed by an earlier procedure of the same pass does not run.
  int runDueTimers();
  // With a manual clock: moves it forward step by step to each due time within ms and runs what falls due,
  // so 100 ms of a 10 ms timer are 10 ticks. Answers the ticks run.
  int advanceBy(std::uint64_t ms);
  // Milliseconds until the next timer is due (0 when one is due); -1 without timers.
  std::int64_t msUntilNextTimer();
  // For a real loop: sleeps until the next timer is due (at most maxWaitMs), then runs what is due.
  int waitAndRunDue(std::uint32_t maxWaitMs);

  // The loop uses this clock from now on; null restores the steady clock. The clock must outlive its use.
  // Setting a clock keeps running timers and restarts their periods at the new clock's time.
  void setClock(UiClock* clock);
  // Answers the manual clock in use, or null.
  ManualUiClock* manualClock();
  std::uint64_t nowMs();

 private:
  struct Timer {
    TimerId id;
    std::uint32_t intervalMs;
    TimerProc proc;
    std::uint64_t dueMs;
  };
  UiClock& clock();

  mutable std::mutex mutex_;
  std::vector<Timer> timers_;
  TimerId nextId_ = 1;
  UiClock* clock_ = nullptr;
  ManualUiClock* manual_ = nullptr;
  SteadyUiClock steady_;
};
