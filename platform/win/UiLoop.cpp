/*
 * Keeps periodic timers in a list under one mutex and runs those whose due time the current clock
 * has reached. runDueTimers does the firing; advanceBy calls it after stepping a manual clock, and
 * waitAndRunDue calls it after a sleep. Procedures run on the calling thread with the mutex
 * released, so they may call back into the loop.
 */
#include "platform/win/UiLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

std::uint64_t SteadyUiClock::nowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t ManualUiClock::nowMs() {
  std::lock_guard<std::mutex> guard(mutex_);
  return now_;
}

void ManualUiClock::set(std::uint64_t ms) {
  std::lock_guard<std::mutex> guard(mutex_);
  now_ = ms;
}

UiLoop& UiLoop::get() {
  static UiLoop loop;
  return loop;
}

// Callers already hold mutex_, which guards clock_; locking it here again would deadlock, as
// std::mutex is not recursive.
UiClock& UiLoop::clock() { return clock_ ? *clock_ : steady_; }

std::uint64_t UiLoop::nowMs() {
  std::lock_guard<std::mutex> guard(mutex_);
  return clock().nowMs();
}

void UiLoop::setClock(UiClock* newClock) {
  std::lock_guard<std::mutex> guard(mutex_);
  clock_ = newClock;
  manual_ = dynamic_cast<ManualUiClock*>(newClock);
  const std::uint64_t now = clock().nowMs();
  // Due times of the old clock mean nothing on the new one: a 30 ms timer moved to a clock reading
  // 0 is due at 30.
  for (Timer& t : timers_) t.dueMs = now + t.intervalMs;
}

ManualUiClock* UiLoop::manualClock() {
  std::lock_guard<std::mutex> guard(mutex_);
  return manual_;
}

TimerId UiLoop::setTimer(std::uint32_t intervalMs, TimerProc proc) {
  if (!proc || intervalMs == 0) return 0;
  std::lock_guard<std::mutex> guard(mutex_);
  const TimerId id = nextId_++;
  // 0 means no timer, so a counter that wraps round skips it.
  if (nextId_ == 0) nextId_ = 1;
  timers_.push_back({id, intervalMs, proc, clock().nowMs() + intervalMs});
  return id;
}

bool UiLoop::killTimer(TimerId id) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto found = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
  if (found == timers_.end()) return false;
  timers_.erase(found);
  return true;
}

int UiLoop::timerCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(timers_.size());
}

int UiLoop::runDueTimers() {
  // Ids are kept, not pointers, because a procedure that sets or kills timers can move the
  // elements of timers_.
  std::vector<TimerId> due;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const std::uint64_t now = clock().nowMs();
    for (const Timer& t : timers_)
      if (t.dueMs <= now) due.push_back(t.id);
  }
  int ran = 0;
  for (TimerId id : due) {
    TimerProc proc = nullptr;
    std::uint64_t now = 0;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      auto found = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
      if (found == timers_.end()) continue;  // killed by an earlier procedure of this pass
      now = clock().nowMs();
      // Counted from now and not from the missed time: a 10 ms timer due at 10 but run at 35 is
      // next due at 45.
      found->dueMs = now + found->intervalMs;
      proc = found->proc;
    }
    // Outside the lock: a procedure may set or kill timers.
    proc(id, now);
    ++ran;
  }
  return ran;
}

std::int64_t UiLoop::msUntilNextTimer() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (timers_.empty()) return -1;
  const std::uint64_t now = clock().nowMs();
  std::uint64_t next = timers_.front().dueMs;
  for (const Timer& t : timers_) next = std::min(next, t.dueMs);
  return next <= now ? 0 : static_cast<std::int64_t>(next - now);
}

int UiLoop::advanceBy(std::uint64_t ms) {
  ManualUiClock* manual = manualClock();
  if (!manual) return 0;
  const std::uint64_t target = manual->nowMs() + ms;
  int ran = 0;
  // From 0 with a target of 25, a 10 ms timer runs at 10 and 20; its next due time, 30, ends the
  // loop, and the clock is set to 25.
  while (true) {
    std::uint64_t next = 0;
    bool any = false;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      for (const Timer& t : timers_) {
        if (t.dueMs > target) continue;
        next = any ? std::min(next, t.dueMs) : t.dueMs;
        any = true;
      }
    }
    if (!any) break;
    // A timer that is already overdue runs at the present time, so the clock is not moved back.
    if (next > manual->nowMs()) manual->set(next);
    ran += runDueTimers();
  }
  manual->set(target);
  return ran;
}

int UiLoop::waitAndRunDue(std::uint32_t maxWaitMs) {
  std::int64_t wait = msUntilNextTimer();
  // A negative wait means no timers, and the full maxWaitMs is slept.
  if (wait < 0 || wait > static_cast<std::int64_t>(maxWaitMs)) wait = maxWaitMs;
  if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  return runDueTimers();
}
