#pragma once
// The band filter as the bank holds it.
//
// A band in the parallel branch contributes H·x − x for its whole cascade. The bank forms that itself,
// so the filter must always design its full response H: subtracting one from each section instead
// would give (H1 − 1)(H2 − 1) for a two-section band, and tying the design to the parallel flag would
// make a change of arrangement wait for a redesign. This wrapper keeps the parallel flag for everyone
// who asks (views, impulse-response designs) but hides it from the design, and a change of it does not
// mark the band dirty.

#include <atomic>

#include "dsp/EQ.h"

namespace bank_filter_detail {
// The filter whose design runs on this thread, if any.
inline thread_local const EQ* designing = nullptr;
}  // namespace bank_filter_detail

template <class Design>
class BankFilter : public Design {
 public:
  void setParallel(bool value) override { member_.store(value, std::memory_order_relaxed); }
  bool isParallel() const override {
    return bank_filter_detail::designing == this ? false : member_.load(std::memory_order_relaxed);
  }

  void design() override {
    const EQ* outer = bank_filter_detail::designing;
    bank_filter_detail::designing = this;
    Design::design();
    bank_filter_detail::designing = outer;
  }

 private:
  std::atomic<bool> member_{false};
};
