// The bank's cascade kernel for AVX2: one and two channels as waves of sections across the lanes (up to two
// registers a wave: the set has sixteen, and each register of a wave keeps four histories), widths 4
// and 8 lane per channel (width 8 in two registers). Only this file is built for
// that target, and the dispatcher in BankKernel.cpp calls it only on CPUs that have it. Contraction into
// fused multiply-adds stays off so every lane equals the portable build to the bit.
#include <cstdint>
#include <utility>

#include "dsp/BankKernel.h"

// The vector types never cross a call between files built for different instruction sets.
#pragma GCC diagnostic ignored "-Wpsabi"

#if defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2")
#pragma GCC optimize("fp-contract=off")

namespace bank_avx2 {
namespace {
#include "dsp/BankKernels.inc"
}  // namespace

void runCascade(const KernelStage* stages, int count, double* buffer, int frames, int width, int lane0,
                bool ramp) {
  switch (width) {
    case 1:
      runWaves<4, 1, 2>(stages, count, buffer, frames, lane0, ramp);
      break;
    case 2:
      runWaves<4, 2, 2>(stages, count, buffer, frames, lane0, ramp);
      break;
    case 4:
      runStages<4, 2, 1>(stages, count, buffer, frames, lane0, ramp);
      break;
    default:
      runStages<8, 2, 2>(stages, count, buffer, frames, lane0, ramp);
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
      runFanStages<8, 2>(stages, count, input, accumulator, frames, lane0);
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
}  // namespace bank_avx2

#pragma GCC pop_options
#endif
