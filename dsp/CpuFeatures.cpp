#include "dsp/CpuFeatures.h"

#include <atomic>

namespace {

CpuIsa detect() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2 && __builtin_cpu_supports("avx512f")) return CpuIsa::kAvx512;
  if (avx2) return CpuIsa::kAvx2;
#endif
  return CpuIsa::kSse2;
}

// Constant-initialised, so that a limit is valid before any code runs: "no lower than the CPU".
std::atomic<int> limits[3] = {static_cast<int>(CpuIsa::kAvx512), static_cast<int>(CpuIsa::kAvx512),
                              static_cast<int>(CpuIsa::kAvx512)};

}  // namespace

CpuIsa cpuIsaAvailable() {
  static const CpuIsa available = detect();
  return available;
}

namespace {
// Passed once while the program loads, so that no block (the audio thread asks for the limits) ever
// waits on the guard of the function-local static above.
[[maybe_unused]] const CpuIsa kAvailableAtLoad = cpuIsaAvailable();
}  // namespace

CpuIsa isaLimit(IsaUser user) {
  const int limit = limits[static_cast<int>(user)].load(std::memory_order_relaxed);
  const int available = static_cast<int>(cpuIsaAvailable());
  return static_cast<CpuIsa>(limit < available ? limit : available);
}

void setIsaLimit(IsaUser user, CpuIsa limit) {
  limits[static_cast<int>(user)].store(static_cast<int>(limit), std::memory_order_relaxed);
}
