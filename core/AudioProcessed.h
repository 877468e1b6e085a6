#pragma once
// Whether any instance of the process has processed audio yet. A state loaded before that is a project
// being reopened, and restores the instances' names; one loaded later (a preset, a bank) must not rename
// a running instance. Set at the start of every block on the audio thread (one relaxed store, no lock),
// cleared when the last instance goes.
#include <atomic>

inline std::atomic<bool>& audioProcessedFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}
inline void markAudioProcessed() { audioProcessedFlag().store(true, std::memory_order_relaxed); }
inline void clearAudioProcessed() { audioProcessedFlag().store(false, std::memory_order_relaxed); }
inline bool hasAudioBeenProcessed() { return audioProcessedFlag().load(std::memory_order_relaxed); }
