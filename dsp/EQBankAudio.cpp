// The bank's audio side: adopting the handed-over sets, the recursive cascades across channel lanes,
// the parallel branch and the convolution stage.
#include <algorithm>
#include <cstring>

#include "dsp/DoublePair.h"
#include "dsp/EQBank.h"
#include "dsp/Ramp.h"

namespace {

void setCoefficientRow(SectionLanes& q, double (SectionLanes::*rows)[5][kBankLanes], int lane,
                       const BiquadSection& s) {
  double(&r)[5][kBankLanes] = q.*rows;
  r[0][lane] = s.b0;
  r[1][lane] = s.b1;
  r[2][lane] = s.b2;
  r[3][lane] = s.a1;
  r[4][lane] = s.a2;
}

BiquadSection coefficientRow(const SectionLanes& q, const double (SectionLanes::*rows)[5][kBankLanes],
                             int lane) {
  const double(&r)[5][kBankLanes] = q.*rows;
  return {r[0][lane], r[1][lane], r[2][lane], r[3][lane], r[4][lane]};
}

void resetLane(BandLanes& band, int lane) {
  for (SectionLanes& q : band.section) {
    setCoefficientRow(q, &SectionLanes::cur, lane, kUnityBiquad);
    setCoefficientRow(q, &SectionLanes::tgt, lane, kUnityBiquad);
    setCoefficientRow(q, &SectionLanes::dlt, lane, {0.0, 0.0, 0.0, 0.0, 0.0});
    for (auto& h : q.hist) h[lane] = 0.0;
  }
  band.rampAt[lane] = -1.0;
  band.rampCounter[lane] = 0;
  band.count[lane] = 1;
  band.processed[lane] = 1;
  band.generation[lane] = 0;
  band.flat[lane] = false;
  band.parallel[lane] = false;
  for (int s = 0; s < kBankSections; ++s) {
    band.serialMask[s][lane] = 0;
    band.parallelMask[s][lane] = 0;
  }
}

// Takes a new design into one lane. As in the single-channel cascade, new targets are reached by a ramp
// from the coefficients in use, restarted only when something changed. Sections a design no longer
// has ramp to unity with the rest and stop once the ramp is over; sections it adds start from unity
// with a clear history. Neither a type nor a slope change can click.
void adoptLane(BandLanes& band, int lane, const BiquadSection* sections, int count, bool flat) {
  const int n = std::clamp(count, 1, kBankSections);
  const int running = band.processed[lane];
  bool changed = n != band.count[lane];
  for (int s = 0; s < std::max(n, running); ++s) {
    SectionLanes& q = band.section[s];
    if (s >= running) {
      setCoefficientRow(q, &SectionLanes::cur, lane, kUnityBiquad);
      for (auto& h : q.hist) h[lane] = 0.0;
    }
    const BiquadSection next = s < n ? sections[s] : kUnityBiquad;
    const BiquadSection c = coefficientRow(q, &SectionLanes::cur, lane);
    setCoefficientRow(q, &SectionLanes::tgt, lane, next);
    setCoefficientRow(q, &SectionLanes::dlt, lane, rampStep(next, c));
    changed |= !(next == c);
  }
  if (changed) band.rampCounter[lane] = kCoefficientRampLength;
  band.count[lane] = n;
  band.processed[lane] = std::max(n, running);
  band.flat[lane] = flat;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Audio side

void EQBank::resetAudioSide() {
  for (int b = 0; b < kBankBandCount; ++b) {
    for (int l = 0; l < kBankLanes; ++l) resetLane(lanes_[b], l);
  }
}

void EQBank::adoptPending() {
  pending_.adopt([&](const AudioSet& set) { adoptSet(set); });
}

void EQBank::adoptSet(const AudioSet& set) {
  if (set.channels != audioChannels_) {
    resetAudioSide();
    audioChannels_ = set.channels;
  }
  if (set.resetGeneration != audioResetGeneration_) {
    audioResetGeneration_ = set.resetGeneration;
    for (int b = 0; b < kBankBandCount; ++b) {
      for (SectionLanes& q : lanes_[b].section) std::memset(q.hist, 0, sizeof q.hist);
    }
  }
  for (int b = 0; b < kBankBandCount; ++b) {
    BandLanes& band = lanes_[b];
    for (int l = 0; l < audioChannels_; ++l) {
      const FilterSet& f = set.filters[b][l];
      band.parallel[l] = f.parallel;
      if (f.generation != band.generation[l]) {
        adoptLane(band, l, f.sections, f.count, f.flat);
        band.generation[l] = f.generation;
      }
    }
  }
  audioMode_ = set.mode;
}

namespace {

// Lanes per kernel call: the channels rounded up to a power of two, at most what one register of the
// instruction set in use holds; more channels are run as several groups.
int laneWidth(int channels) {
  int native = 1;
  switch (bankIsaLimit()) {
    case BankIsa::kScalar:
      return 1;
    case BankIsa::kSse2:
      native = 2;
      break;
    case BankIsa::kAvx2:
      native = 4;
      break;
    case BankIsa::kAvx512:
      native = 8;
      break;
  }
  int width = 1;
  while (width < channels && width < native) width *= 2;
  return width;
}

}  // namespace

void EQBank::process(double** channelBuffers, int frames, int channelCount) {
  if (channelBuffers == nullptr || frames <= 0) return;
  // Kernels first: the filter set published before them is then visible too, so a switch back to a
  // recursive mode starts with the filters designed for it.
  KernelSet* incoming = pendingKernels_.exchange(nullptr, std::memory_order_acq_rel);
  if (incoming != nullptr) {
    audioKernels_ = incoming;
    adoptedKernelSerial_.store(incoming->serial, std::memory_order_release);
  }
  adoptPending();
  // Which stages run follows the kernels in hand: until an impulse-response set arrives, the recursive
  // stage keeps playing.
  const int kernelMode = audioKernels_ != nullptr ? audioKernels_->mode : kBankRecursive;
  if (kernelMode < kBankFirMinimum) {
    const int n = std::min(channelCount, audioChannels_);
    if (n > 0 && scratchCapacity > 0) {
      const int width = laneWidth(audioChannels_);
      for (int offset = 0; offset < frames; offset += scratchCapacity) {
        const int chunk = std::min(frames - offset, scratchCapacity);
        double* pieces[kBankLanes] = {};
        unsigned included = 0;
        for (int c = 0; c < n; ++c) {
          if (channelBuffers[c] != nullptr) {
            pieces[c] = channelBuffers[c] + offset;
            included |= 1u << c;
          }
        }
        if (included == 0) break;
        includedLanes_ = included;
        prepareBlock(std::min((n + width - 1) / width * width, kBankLanes));
        if (anyBandRuns_) {
          for (int lane0 = 0; lane0 < n; lane0 += width) {
            if ((included >> lane0) & ((1u << width) - 1u)) processLanes(pieces, chunk, width, lane0);
          }
        }
        finishBlock(chunk);
      }
    }
  }
  // The convolution stage (compensation in mode 1, impulse responses in modes 2 to 6) follows the
  // recursive one.
  if (kernelMode >= kBankCompensated) runConvolution(channelBuffers, frames, channelCount);
}

void EQBank::runConvolution(double** channelBuffers, int frames, int channelCount) {
  const KernelSet& k = *audioKernels_;
  // Channels the set was not built for (the grid has just grown) pass through until their kernels come.
  const int n = std::min(channelCount, k.channels);
  if (k.convolvers.empty() || n <= 0) return;
  if (k.linked) {
    Convolver& pair = *k.convolvers[0];
    double* left = channelBuffers[0];
    double* right = n > 1 ? channelBuffers[1] : nullptr;
    if (left != nullptr && right != nullptr) {
      for (int t = 0; t < frames; ++t) {
        const auto [yl, yr] = pair.processStereo(left[t], right[t]);
        left[t] = yl;
        right[t] = yr;
      }
      return;
    }
    double* only = left != nullptr ? left : right;
    if (only != nullptr) {
      for (int t = 0; t < frames; ++t) only[t] = pair.process(only[t]);
    }
    return;
  }
  for (int c = 0; c < n; ++c) {
    double* x = channelBuffers[c];
    if (x == nullptr) continue;
    Convolver& convolver = *k.convolvers[c];
    for (int t = 0; t < frames; ++t) x[t] = convolver.process(x[t]);
  }
}

// Per band and lane: whether the lane runs the band this block, which sections, in which branch, and
// where its ramp stands. A band that runs on no lane costs only this look. Only the lanes the kernels
// read (the channels rounded up to the lane width) are written.
void EQBank::prepareBlock(int lanes) {
  anyBandRuns_ = false;
  for (int b = 0; b < kBankBandCount; ++b) {
    BandLanes& band = lanes_[b];
    bool active[kBankLanes] = {};
    bool runs = false;
    for (int l = 0; l < audioChannels_; ++l) {
      active[l] = ((includedLanes_ >> l) & 1u) && !(band.flat[l] && band.rampCounter[l] <= 0);
      runs |= active[l];
    }
    bandRuns_[b] = runs;
    if (!runs) continue;
    anyBandRuns_ = true;
    for (int l = 0; l < lanes; ++l) {
      if (l >= audioChannels_) {
        // Lanes past the last channel carry silence through pass-through sections; they run whatever
        // keeps the vector whole.
        band.rampAt[l] = -1.0;
        for (int s = 0; s < kBankSections; ++s) band.serialMask[s][l] = band.parallelMask[s][l] = -1;
        continue;
      }
      band.rampAt[l] =
          active[l] && band.rampCounter[l] >= 0 ? static_cast<double>(band.rampCounter[l]) : -1.0;
      for (int s = 0; s < kBankSections; ++s) {
        const bool runsSection = active[l] && s < band.processed[l];
        band.serialMask[s][l] = runsSection && !band.parallel[l] ? -1 : 0;
        band.parallelMask[s][l] = runsSection && band.parallel[l] ? -1 : 0;
      }
      if (active[l]) {
        for (int s = 0; s < band.processed[l]; ++s) {
          for (auto& h : band.section[s].hist) h[l] = flushed(h[l]);
        }
      }
    }
  }
}

void EQBank::finishBlock(int frames) {
  for (int b = 0; b < kBankBandCount; ++b) {
    if (!bandRuns_[b]) continue;
    BandLanes& band = lanes_[b];
    for (int l = 0; l < audioChannels_; ++l) {
      const bool active = ((includedLanes_ >> l) & 1u) && !(band.flat[l] && band.rampCounter[l] <= 0);
      if (!active) continue;
      const int at = band.rampCounter[l];
      if (at >= 0) {
        // Where the ramp stands after the block's last sample, as the kernel computed it.
        const double k = static_cast<double>(std::max(at - frames + 1, 0));
        for (int s = 0; s < band.processed[l]; ++s) {
          SectionLanes& q = band.section[s];
          for (int i = 0; i < 5; ++i) q.cur[i][l] = q.tgt[i][l] - k * q.dlt[i][l];
        }
        band.rampCounter[l] = at - frames;
      }
      if (band.rampCounter[l] < 0) band.processed[l] = band.count[l];
    }
  }
}

namespace {

void appendStages(std::vector<KernelStage>& out, BandLanes& band,
                  int64_t (BandLanes::*masks)[kBankSections][kBankLanes], int width, int lane0,
                  int channels) {
  int sections = 0;
  for (int l = lane0; l < std::min(lane0 + width, channels); ++l) {
    if ((band.*masks)[0][l] != 0) sections = std::max(sections, band.processed[l]);
  }
  for (int s = 0; s < sections; ++s) {
    const int64_t* mask = (band.*masks)[s];
    bool partial = false;
    for (int l = lane0; l < lane0 + width; ++l) partial |= mask[l] == 0;
    out.push_back({&band.section[s], band.rampAt, mask, partial});
  }
}

using Pair = DoublePair;

// work[2t] = a[t], work[2t + 1] = b[t].
void interleavePair(double* work, const double* a, const double* b, int frames) {
  int t = 0;
  for (; t + 2 <= frames; t += 2) {
    const Pair x = loadPair(a + t), y = loadPair(b + t);
    storePair(work + 2 * t, __builtin_shufflevector(x, y, 0, 2));
    storePair(work + 2 * t + 2, __builtin_shufflevector(x, y, 1, 3));
  }
  for (; t < frames; ++t) {
    work[2 * t] = a[t];
    work[2 * t + 1] = b[t];
  }
}

// The inverse; a buffer given twice ends with the second lane, as when the lanes are written one by one.
void deinterleavePair(double* a, double* b, const double* work, int frames) {
  int t = 0;
  for (; t + 2 <= frames; t += 2) {
    const Pair lo = loadPair(work + 2 * t), hi = loadPair(work + 2 * t + 2);
    storePair(a + t, __builtin_shufflevector(lo, hi, 0, 2));
    storePair(b + t, __builtin_shufflevector(lo, hi, 1, 3));
  }
  for (; t < frames; ++t) {
    a[t] = work[2 * t];
    b[t] = work[2 * t + 1];
  }
}

bool anyLane(const int64_t* mask, int width, int lane0, int channels) {
  for (int l = lane0; l < std::min(lane0 + width, channels); ++l) {
    if (mask[l] != 0) return true;
  }
  return false;
}

}  // namespace

void EQBank::processLanes(double** pieces, int frames, int width, int lane0) {
  // One channel runs in its own buffer; two with buffers interleave two samples at a time.
  const bool direct = width == 1 && lane0 < audioChannels_ && pieces[lane0] != nullptr;
  const bool pair =
      width == 2 && lane0 + 1 < audioChannels_ && pieces[lane0] != nullptr && pieces[lane0 + 1] != nullptr;
  double* work = direct ? pieces[lane0] : work_.get();
  if (pair) {
    interleavePair(work, pieces[lane0], pieces[lane0 + 1], frames);
  } else if (!direct) {
    // Interleave the lanes; a lane without a buffer (or past the last channel) carries silence.
    for (int l = 0; l < width; ++l) {
      const double* in = pieces[lane0 + l];
      if (lane0 + l < audioChannels_ && in != nullptr) {
        for (int t = 0; t < frames; ++t) work[t * width + l] = in[t];
      } else {
        for (int t = 0; t < frames; ++t) work[t * width + l] = 0.0;
      }
    }
  }

  // The parallel branch: each band filters the block's input and adds H·x − x. One-section bands run
  // side by side; a longer band runs its cascade on a copy.
  bool anyParallel[kBankLanes] = {};
  bool branch = false;
  fanStages_.clear();
  for (int b = 0; b < kBankBandCount; ++b) {
    if (!bandRuns_[b]) continue;
    BandLanes& band = lanes_[b];
    if (!anyLane(band.parallelMask[0], width, lane0, audioChannels_)) continue;
    if (!branch) {
      std::memset(scratchB.get(), 0, sizeof(double) * static_cast<size_t>(frames) * width);
      branch = true;
    }
    for (int l = 0; l < width && lane0 + l < audioChannels_; ++l)
      anyParallel[l] |= band.parallelMask[0][lane0 + l] != 0;
    bandStages_.clear();
    appendStages(bandStages_, band, &BandLanes::parallelMask, width, lane0, audioChannels_);
    if (bandStages_.size() == 1) {
      fanStages_.push_back(bandStages_[0]);
      continue;
    }
    std::memcpy(scratchA.get(), work, sizeof(double) * static_cast<size_t>(frames) * width);
    runCascade(bandStages_.data(), static_cast<int>(bandStages_.size()), scratchA.get(), frames, width, lane0,
               true);
    accumulateDifference(scratchB.get(), scratchA.get(), work, band.parallelMask[0], frames, width, lane0);
  }
  runParallelBands(fanStages_.data(), static_cast<int>(fanStages_.size()), work, scratchB.get(), frames,
                   width, lane0);
  if (branch) {
    const double* sum = scratchB.get();
    for (int l = 0; l < width; ++l) {
      if (!anyParallel[l]) continue;
      for (int t = 0; t < frames; ++t) work[t * width + l] += sum[t * width + l];
    }
  }

  // The serial chain, in band order.
  serialStages_.clear();
  for (int b = 0; b < kBankBandCount; ++b) {
    if (!bandRuns_[b]) continue;
    BandLanes& band = lanes_[b];
    if (!anyLane(band.serialMask[0], width, lane0, audioChannels_)) continue;
    appendStages(serialStages_, band, &BandLanes::serialMask, width, lane0, audioChannels_);
  }
  runCascade(serialStages_.data(), static_cast<int>(serialStages_.size()), work, frames, width, lane0, true);

  if (direct) return;
  if (pair) {
    deinterleavePair(pieces[lane0], pieces[lane0 + 1], work, frames);
    return;
  }
  for (int l = 0; l < width; ++l) {
    double* out = pieces[lane0 + l];
    if (lane0 + l >= audioChannels_ || out == nullptr) continue;
    for (int t = 0; t < frames; ++t) out[t] = work[t * width + l];
  }
}
