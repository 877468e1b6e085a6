// The bank's cascade kernel for AVX2: widths 4 and 8 (two registers a vector). Only this file is built for
// that target, and the dispatcher in BankKernel.cpp calls it only on CPUs that have it. Contraction into
// fused multiply-adds stays off so every lane equals the portable build to the bit.
#include <cstdint>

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
  if (width == 4) {
    runStages<4, 2, 1>(stages, count, buffer, frames, lane0, ramp);
  } else {
    runStages<8, 2, 2>(stages, count, buffer, frames, lane0, ramp);
  }
}

void runParallelBands(const KernelStage* stages, int count, const double* input, double* accumulator,
                      int frames, int width, int lane0) {
  if (width == 4) {
    runFanStages<4, 2>(stages, count, input, accumulator, frames, lane0);
  } else {
    runFanStages<8, 2>(stages, count, input, accumulator, frames, lane0);
  }
}

void accumulateDifference(double* accumulator, const double* processed, const double* input,
                          const int64_t* mask, int frames, int width, int lane0) {
  if (width == 4) {
    accumulate<4>(accumulator, processed, input, mask, frames, lane0);
  } else {
    accumulate<8>(accumulator, processed, input, mask, frames, lane0);
  }
}
}  // namespace bank_avx2

#pragma GCC pop_options
#endif
