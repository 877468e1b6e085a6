/*
 * One atomic count for the whole process rises with each start and falls with each end.
 */
#include "platform/win/Ole.h"

#include <atomic>

namespace {
std::atomic<int32_t> openCount{0};
}

int32_t oleInitialize() {
  openCount.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void oleUninitialize() { openCount.fetch_sub(1, std::memory_order_relaxed); }

int32_t oleInitializeCount() { return openCount.load(std::memory_order_relaxed); }
