#pragma once
// One 10 ms timer for the whole process that calls every live effect's onTimer on the user-interface
// thread: the work that must not run on the audio thread and has no editor to drive it (latency reports,
// deferred filter updates, MIDI transposition). The timer runs exactly while some effect is registered.
#include <cstdint>
#include <vector>

#include "platform/win/UiLoop.h"

class PlugBase;

class IdleTimer {
 public:
  static constexpr std::uint32_t kIntervalMs = 10;

  // Stops the timer, appends the effect, starts the timer again. Call without holding the effect's lock:
  // a running tick holds the timer's list while it calls into effects.
  static void registerInstance(PlugBase* effect);
  // Stops the timer, removes the effect, and starts the timer again while effects remain. Once it
  // returns, no tick calls the effect any more.
  static void unregisterInstance(PlugBase* effect);
  // Starts the timer when none runs and the list is not empty; stops it when it runs.
  static void start();
  static void stop();
  // The timer procedure: every listed effect's onTimer, in order of registration.
  static void onTimer(TimerId id, std::uint64_t nowMs);

  static TimerId timerId();
  static std::vector<PlugBase*> instances();
};

// Suspends the calling thread for 10 ms.
void waitTenMilliseconds();
