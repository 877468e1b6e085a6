#pragma once
// The band filter as the bank holds it.
//
// A band in the parallel branch contributes H·x − x for its whole cascade. The bank forms that itself,
// so the filter must always design its full response H: subtracting one from each section instead
// would give (H1 − 1)(H2 − 1) for a two-section band, and tying the design to the parallel flag would
// make a change of arrangement wait for a redesign. Membership is the bank's: it records it for the audio
// side and for its own queries, and tells the filter only so that the filter can answer isParallel for
// everyone who asks (views, impulse-response designs). The flag never reaches the design (which designs
// for a parallel branch only when its design context says so) and a change of it does not mark the band
// dirty.

#include <atomic>

#include "dsp/EQ.h"

template <class Design>
class BankFilter : public Design {
 public:
  void setParallel(bool value) override { member_.store(value, std::memory_order_relaxed); }
  bool isParallel() const override { return member_.load(std::memory_order_relaxed); }
  bool designsForParallelBranch() const override { return false; }

 private:
  std::atomic<bool> member_{false};
};
