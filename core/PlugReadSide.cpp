// The editor's read side of the effect: copies of curves, routing and impulses taken under the effect's
// lock.
#include <mutex>

#include "core/Plug.h"

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
}  // namespace

void Plug::getBankCurves(std::int32_t channel, const double* hz, std::int32_t count,
                         const EQBank::Curves& out) {
  Guard guard(effectLock());
  bank_.getCurves(hz, count, channel, out);
}

void Plug::getBandCurves(std::int32_t band, std::int32_t channel, const double* hz, std::int32_t count,
                         bool force, const EQBank::Curves& out) {
  Guard guard(effectLock());
  bank_.getBandCurves(band, channel, hz, count, force, out);
}

// The prototype and frequency come from channel 0's filter; the parallel flag comes from the first
// channel whose filter is not bypassed, or from channel 0 when they all are. False, with `out`
// reset to its defaults, when the band has no filter on channel 0.
bool Plug::getBandShape(std::int32_t band, bool force, BandShape& out) {
  Guard guard(effectLock());
  out = BandShape{};
  const EQ* filter = bank_.getFilter(band, 0);
  if (filter == nullptr) return false;
  filter->computePrototype(out.prototype, force);
  out.frequency = filter->getFrequency();
  out.parallel = filter->isParallel();
  for (std::int32_t c = 0; c < bank_.getChannels(); ++c) {
    const EQ* f = bank_.getFilter(band, c);
    if (f != nullptr && f->getBypass() == 0) {
      out.parallel = f->isParallel();
      break;
    }
  }
  return true;
}

BandControlFlags Plug::getBandControlFlags(std::int32_t band) {
  Guard guard(effectLock());
  const EQ* filter = bank_.getFilter(band, 0);
  return filter != nullptr ? filter->getControlFlags() : BandControlFlags(0);
}

Routing Plug::getRouting() {
  Guard guard(effectLock());
  Routing routing = PlugBaseJSON::getRouting();
  // The pair mask in the base's copy gives way to the one syncMidSidePairs answers, under the same
  // hold of the lock, so masks, names and pairs belong to one moment.
  routing.midSidePairs = syncMidSidePairs();
  return routing;
}

bool Plug::getImpulseCopy(std::int32_t channel, ImpulseCopy& out) {
  Guard guard(effectLock());
  const double* impulse = bank_.getImpulse(channel);
  const double* window = bank_.getWindowCurve();
  // Both curves or neither: a failure also empties what an earlier call left in `out`, so stale
  // samples cannot pass for current ones.
  if (impulse == nullptr || window == nullptr) {
    out.impulse.clear();
    out.window.clear();
    out.length = 0;
    return false;
  }
  const std::int32_t length = bank_.getImpulseLength();
  // The pointers lead into the bank, so the samples are copied before the lock goes. One length
  // serves both arrays.
  out.impulse.assign(impulse, impulse + length);
  out.window.assign(window, window + length);
  out.length = length;
  return true;
}
