#pragma once
// The one way a complete value reaches the audio thread: a single pending slot with an atomic state
// (empty, writing, ready, adopting). A writer claims the slot, fills it and publishes it; the audio
// thread, at a block boundary, adopts a published value or, finding none ready (or one still being
// written), carries on with what it has and looks again at the next block. A value published while an
// earlier one is still pending replaces it; the writer is told, so that it can keep what the earlier one
// asked for.
//
// Threads: any number of writers on non-audio threads (they wait for each other, and for the moment the
// audio thread needs to copy or swap a value out); one reader, the audio thread, which never waits.
// The value is only ever touched by whoever holds the state: the writer between claim and publish, the
// audio thread inside adopt.

#include <atomic>
#include <thread>
#include <utility>

template <typename T>
class HandOver {
 public:
  HandOver() = default;
  explicit HandOver(T initial) : value_(std::move(initial)) {}
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;

  // Claims the slot for writing and returns its storage, which still holds the last value written;
  // `wasPending` tells whether that value was published and not adopted yet. Must be followed by
  // publish().
  T& claim(bool& wasPending) {
    int s = state_.load(std::memory_order_acquire);
    for (;;) {
      if (s == kEmpty || s == kReady) {
        if (state_.compare_exchange_weak(s, kWriting, std::memory_order_acq_rel, std::memory_order_acquire)) {
          wasPending = s == kReady;
          return value_;
        }
        continue;
      }
      // The audio thread is taking the previous value (a copy or a pointer swap), or another writer is
      // busy.
      std::this_thread::yield();
      s = state_.load(std::memory_order_acquire);
    }
  }
  T& claim() {
    bool wasPending = false;
    return claim(wasPending);
  }
  void publish() { state_.store(kReady, std::memory_order_release); }

  // Audio thread: when a value is ready, calls take(value) (a T&, to copy from, move from or swap with)
  // and empties the slot. Answers whether it did.
  template <typename Take>
  bool adopt(Take&& take) {
    int expected = kReady;
    if (!state_.compare_exchange_strong(expected, kAdopting, std::memory_order_acquire,
                                        std::memory_order_relaxed))
      return false;
    std::forward<Take>(take)(value_);
    state_.store(kEmpty, std::memory_order_release);
    return true;
  }

  // Whether a published value waits (a snapshot: it may be adopted the next moment).
  bool isPending() const { return state_.load(std::memory_order_acquire) == kReady; }

  // The storage outside the protocol, for setting up and tearing down while no other thread can reach
  // the slot.
  T& unguarded() { return value_; }
  void clear() { state_.store(kEmpty, std::memory_order_release); }

 private:
  enum State : int { kEmpty, kWriting, kReady, kAdopting };
  std::atomic<int> state_{kEmpty};
  T value_{};
};
