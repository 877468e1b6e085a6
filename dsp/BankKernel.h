#pragma once
// The filter bank's audio-side state and the cascade kernel that runs it across channels.
//
// The state of one band is kept structure-of-arrays with one lane per channel, so that a single vector
// instruction advances the same section on every channel. The kernel also runs several sections at
// once in a wavefront (section g works on sample t − g), which turns the recursion's latency chain into
// independent work. One or two channels fill too few lanes of a wide vector, so there the sections
// themselves share a vector, one lane group each, each section two samples behind the one before it.
// Every lane still computes exactly what a single direct-form I cascade computes, in the same order of
// operations, so the vector paths equal the one-lane path to the bit.

#include <cstdint>

#include "dsp/BiquadSection.h"
#include "dsp/CpuFeatures.h"

constexpr int kBankLanes = 8;  // most channels a bank runs
constexpr int kBankSections = 4;

// One section on every lane: coefficients in use, ramp targets and per-sample steps (b0, b1, b2, a1, a2
// rows), and the direct-form I history (x1, x2, y1, y2 rows).
struct alignas(64) SectionLanes {
  double cur[5][kBankLanes];
  double tgt[5][kBankLanes];
  double dlt[5][kBankLanes];
  double hist[4][kBankLanes];
};

// One band on every lane, with the per-block work description the kernel reads.
struct alignas(64) BandLanes {
  SectionLanes section[kBankSections];
  // Ramp position at the block's first sample as a double, for the kernel; negative: no ramp.
  double rampAt[kBankLanes];
  // Per section, per lane: all ones where the lane runs the section this block, else zero.
  int64_t serialMask[kBankSections][kBankLanes];
  int64_t parallelMask[kBankSections][kBankLanes];
  int rampCounter[kBankLanes];  // samples left in the ramp, negative once it has run out
  int count[kBankLanes];        // sections of the newest design
  int processed[kBankLanes];    // sections run: the design's, plus dropped ones still fading to unity
  uint32_t generation[kBankLanes];
  bool flat[kBankLanes];
  bool parallel[kBankLanes];
};

// One section of the wavefront: where its lanes are and which lanes it runs.
struct KernelStage {
  SectionLanes* section;
  const double* rampAt;  // the band's ramp positions
  const int64_t* mask;   // lanes that run it
  bool partial;          // some lane does not run it: its output is its input, its history kept
};

// Which instruction sets the kernel may use (CpuFeatures.h); tests and benchmarks lower the limit to
// compare paths.
using BankIsa = CpuIsa;

// The widest set this CPU runs.
BankIsa bankIsaAvailable();
// The limit in force (the widest available unless lowered); kScalar runs every lane on its own.
BankIsa bankIsaLimit();
void setBankIsaLimit(BankIsa limit);

// Runs `count` stages, in order, over `frames` samples interleaved by `width` lanes (sample t of lane l
// at buffer[t * width + l]), starting at lane `lane0` of the state. width is 1, 2, 4 or 8; lane0 a
// multiple of width. `ramp` tells whether any lane of any stage ramps in this block.
void runCascade(const KernelStage* stages, int count, double* buffer, int frames, int width, int lane0,
                bool ramp);

// One-section bands of the parallel branch: each runs on `input` (left unchanged) and adds its
// H·x − x, on the lanes its mask selects, to `accumulator`, in the order given.
void runParallelBands(const KernelStage* stages, int count, const double* input, double* accumulator,
                      int frames, int width, int lane0);

// accumulator += mask ? (processed − input) : 0, lane-wise, over frames × width values.
void accumulateDifference(double* accumulator, const double* processed, const double* input,
                          const int64_t* mask, int frames, int width, int lane0);
