#pragma once
// The instruction sets this CPU runs, probed once while the program loads, and a limit for each code
// path that picks a build by it (the bank's kernels, the FFT, the convolver), which tests and benchmarks
// lower to reach every path on one machine.
//
// Threads: any thread; the audio thread reads the limits (a relaxed atomic load, never a wait).

// Ordered: each set includes the ones below it.
enum class CpuIsa : int {
  kScalar = 0,  // one value at a time (a limit only; every x86-64 CPU has SSE2)
  kSse2 = 1,    // the x86-64 baseline, or plain vector code elsewhere
  kAvx2 = 2,    // AVX2 with FMA
  kAvx512 = 3,  // AVX-512F besides
};

// Who picks a build by the limit; each has a limit of its own.
enum class IsaUser : int { kBank = 0, kFft = 1, kConvolver = 2 };

// The widest set this CPU runs.
CpuIsa cpuIsaAvailable();
// The limit in force for a user: the widest available unless lowered.
CpuIsa isaLimit(IsaUser user);
// Lowers (or restores) a user's limit; anything above what the CPU has is capped to it.
void setIsaLimit(IsaUser user, CpuIsa limit);
