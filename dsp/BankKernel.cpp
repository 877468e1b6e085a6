#include "dsp/BankKernel.h"

// The vector types never cross a call between files built for different instruction sets.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cstdint>

// The portable build: every x86-64 CPU (the wider vectors are lowered to SSE2 pairs), and any other
// target GCC builds for.
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
namespace bank_portable {
namespace {
#include "dsp/BankKernels.inc"
}  // namespace

void runCascade(const KernelStage* stages, int count, double* buffer, int frames, int width, int lane0,
                bool ramp) {
  switch (width) {
    case 1:
      runStages<1, 4, 2>(stages, count, buffer, frames, lane0, ramp);
      break;
    case 2:
      runStages<2, 2, 1>(stages, count, buffer, frames, lane0, ramp);
      break;
    case 4:
      runStages<4, 2, 1>(stages, count, buffer, frames, lane0, ramp);
      break;
    default:
      runStages<8, 1, 1>(stages, count, buffer, frames, lane0, ramp);
      break;
  }
}

void runParallelBands(const KernelStage* stages, int count, const double* input, double* accumulator,
                      int frames, int width, int lane0) {
  switch (width) {
    case 1:
      runFanStages<1, 4>(stages, count, input, accumulator, frames, lane0);
      break;
    case 2:
      runFanStages<2, 3>(stages, count, input, accumulator, frames, lane0);
      break;
    case 4:
      runFanStages<4, 2>(stages, count, input, accumulator, frames, lane0);
      break;
    default:
      runFanStages<8, 1>(stages, count, input, accumulator, frames, lane0);
      break;
  }
}

void accumulateDifference(double* accumulator, const double* processed, const double* input,
                          const int64_t* mask, int frames, int width, int lane0) {
  switch (width) {
    case 1:
      accumulate<1>(accumulator, processed, input, mask, frames, lane0);
      break;
    case 2:
      accumulate<2>(accumulator, processed, input, mask, frames, lane0);
      break;
    case 4:
      accumulate<4>(accumulator, processed, input, mask, frames, lane0);
      break;
    default:
      accumulate<8>(accumulator, processed, input, mask, frames, lane0);
      break;
  }
}
}  // namespace bank_portable
#pragma GCC pop_options

#if defined(__x86_64__)
namespace bank_avx2 {
// Built in BankKernelAvx2.cpp, run only on CPUs that have AVX2: widths 4 and 8.
void runCascade(const KernelStage* stages, int count, double* buffer, int frames, int width, int lane0,
                bool ramp);
void accumulateDifference(double* accumulator, const double* processed, const double* input,
                          const int64_t* mask, int frames, int width, int lane0);
void runParallelBands(const KernelStage* stages, int count, const double* input, double* accumulator,
                      int frames, int width, int lane0);
}  // namespace bank_avx2
namespace bank_avx512 {
// Built in BankKernelAvx512.cpp, run only on CPUs that have AVX-512F: width 8.
void runCascade(const KernelStage* stages, int count, double* buffer, int frames, int width, int lane0,
                bool ramp);
void accumulateDifference(double* accumulator, const double* processed, const double* input,
                          const int64_t* mask, int frames, int width, int lane0);
void runParallelBands(const KernelStage* stages, int count, const double* input, double* accumulator,
                      int frames, int width, int lane0);
}  // namespace bank_avx512
#define HALVORSTINE_BANK_WIDE 1
#endif

BankIsa bankIsaAvailable() { return cpuIsaAvailable(); }

BankIsa bankIsaLimit() { return isaLimit(IsaUser::kBank); }

void setBankIsaLimit(BankIsa limit) { setIsaLimit(IsaUser::kBank, limit); }

namespace {
enum Build { kPortableBuild, kAvx2Build, kAvx512Build };

// The build that runs a call of this width under the limit in force.
Build buildFor(int width) {
#ifdef HALVORSTINE_BANK_WIDE
  const BankIsa isa = bankIsaLimit();
  if (width == 8 && isa >= BankIsa::kAvx512) return kAvx512Build;
  if (width >= 4 && isa >= BankIsa::kAvx2) return kAvx2Build;
#else
  (void)width;
#endif
  return kPortableBuild;
}
}  // namespace

#ifdef HALVORSTINE_BANK_WIDE
#define BANK_DISPATCH(width, call) \
  switch (buildFor(width)) {       \
    case kAvx512Build:             \
      return bank_avx512::call;    \
    case kAvx2Build:               \
      return bank_avx2::call;      \
    default:                       \
      return bank_portable::call;  \
  }
#else
#define BANK_DISPATCH(width, call) return bank_portable::call;
#endif

void runCascade(const KernelStage* stages, int count, double* buffer, int frames, int width, int lane0,
                bool ramp) {
  if (count <= 0 || frames <= 0) return;
  BANK_DISPATCH(width, runCascade(stages, count, buffer, frames, width, lane0, ramp))
}

void accumulateDifference(double* accumulator, const double* processed, const double* input,
                          const int64_t* mask, int frames, int width, int lane0) {
  if (frames <= 0) return;
  BANK_DISPATCH(width, accumulateDifference(accumulator, processed, input, mask, frames, width, lane0))
}

void runParallelBands(const KernelStage* stages, int count, const double* input, double* accumulator,
                      int frames, int width, int lane0) {
  if (count <= 0 || frames <= 0) return;
  BANK_DISPATCH(width, runParallelBands(stages, count, input, accumulator, frames, width, lane0))
}
