/*
 * Counts live CACFUnknown objects and lets each delete itself when its last reference is released.
 */
#include "platform/aax/AAX_Unknown.h"

namespace {
std::atomic<int32_t> liveObjects{0};
}

CACFUnknown::CACFUnknown() { liveObjects.fetch_add(1, std::memory_order_relaxed); }

CACFUnknown::~CACFUnknown() { liveObjects.fetch_sub(1, std::memory_order_relaxed); }

uint32_t CACFUnknown::InternalRelease() {
  // fetch_sub returns the previous count, hence the extra subtraction: 1 gives 0.
  const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

int32_t CACFUnknown::LiveObjectCount() { return liveObjects.load(std::memory_order_relaxed); }
