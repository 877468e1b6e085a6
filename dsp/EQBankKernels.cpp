// The bank's convolution stage on the design side: building, designing and handing over kernel sets,
// the impulse and window curve the views read, and the kernel lengths and window.
#include <algorithm>
#include <cmath>

#include "dsp/EQBank.h"
#include "dsp/EQBankInternal.h"
#include "dsp/ImpulseDesign.h"

using namespace eq_bank_detail;

void EQBank::releaseRetiredKernels() {
  const uint64_t adopted = adoptedKernelSerial_.load(std::memory_order_acquire);
  // A set older than the one the audio side has adopted is out of its reach for good.
  std::erase_if(kernelSets_, [&](const std::unique_ptr<KernelSet>& k) {
    return k.get() != latestKernels_ && k->serial < adopted;
  });
}

void EQBank::publishKernels(std::unique_ptr<KernelSet> set) {
  set->serial = ++nextKernelSerial_;
  KernelSet* raw = set.get();
  kernelSets_.push_back(std::move(set));
  latestKernels_ = raw;
  const bool centred =
      raw->mode == kBankFirAnalogue || raw->mode == kBankFirLinear || raw->mode == kBankFirFree;
  raw->latency = centred ? raw->length / 2 : 0;
  latency_.store(raw->latency, std::memory_order_release);
  // A set the audio side never took comes back here and is freed at once.
  KernelSet* skipped = pendingKernels_.exchange(raw, std::memory_order_acq_rel);
  if (skipped != nullptr) {
    std::erase_if(kernelSets_, [&](const std::unique_ptr<KernelSet>& k) { return k.get() == skipped; });
  }
  releaseRetiredKernels();
}

void EQBank::updateKernels() {
  releaseRetiredKernels();
  const int m = mode >= kBankRecursive && mode <= kBankFirFree ? mode : kBankRecursive;
  if (m == kBankRecursive) {
    if (latestKernels_ == nullptr || latestKernels_->mode == kBankRecursive) return;
    publishKernels(std::make_unique<KernelSet>());
    return;
  }
  const bool fir = m >= kBankFirMinimum;
  const int length = fir ? impulseLength : compensationLength;
  const int count = linked ? 1 : channels;
  const WindowShape& window = fir ? firWindow : compensationWindow;
  const KernelInputs inputs{m, length, fir ? padding : 1, window.type, window.parameter};

  KernelSet* target = latestKernels_;
  std::unique_ptr<KernelSet> fresh;
  if (target == nullptr || target->mode != m || target->length != length || target->channels != channels ||
      target->linked != linked || differ(target->sampleRate, sampleRate)) {
    fresh = std::make_unique<KernelSet>();
    fresh->mode = m;
    fresh->length = length;
    fresh->channels = channels;
    fresh->linked = linked;
    fresh->sampleRate = sampleRate;
    for (int c = 0; c < count; ++c) {
      fresh->convolvers.push_back(std::make_unique<Convolver>());
      fresh->convolvers.back()->init(length, c);
    }
    target = fresh.get();
  }
  const bool all = fresh != nullptr || !(inputs == kernelInputs_) || kernelFrom_.size() != filters.size();
  if (kernelFrom_.size() != filters.size()) {
    kernelFrom_.assign(filters.size(), SettingsSignature{});
    kernelParallelFrom_.assign(filters.size(), 0);
  }

  std::vector<EQ*> list(filters.size());
  for (size_t i = 0; i < filters.size(); ++i) list[i] = filters[i].get();
  for (int c = 0; c < count; ++c) {
    bool stale = all;
    for (int b = 0; b < bands && !stale; ++b) {
      const size_t i = static_cast<size_t>(b) * channels + c;
      stale = differ(signatureOf(*list[i]), kernelFrom_[i]) ||
              (kernelParallelFrom_[i] != 0) != list[i]->isParallel();
    }
    if (!stale) continue;
    Convolver& convolver = *target->convolvers[c];
    if (fir) {
      designImpulse(convolver, length, list.data(), bands, channels, sampleRate, m, firWindow, padding, c,
                    impulseBuffers[c].get());
    } else {
      designCompensation(convolver, length, list.data(), bands, channels, sampleRate, compensationWindow, c);
    }
    for (int b = 0; b < bands; ++b) {
      const size_t i = static_cast<size_t>(b) * channels + c;
      kernelFrom_[i] = signatureOf(*list[i]);
      kernelParallelFrom_[i] = list[i]->isParallel() ? 1 : 0;
    }
  }
  if (fir && (fresh != nullptr || !(inputs == kernelInputs_))) updateWindowCurve(m);
  kernelInputs_ = inputs;
  if (fresh != nullptr) publishKernels(std::move(fresh));
}

void EQBank::updateWindowCurve(int firMode) {
  const int n = impulseLength;
  double* curve = windowCurve.get();
  std::fill(curve, curve + n, 1.0);
  const bool half = firMode == kBankFirMinimum || firMode == kBankFirZeroLatency;
  if (half) {
    firWindow.applyHalf(curve, n);
  } else {
    firWindow.apply(curve, n);
  }
  // The kernels scale the flat-top window to 1 where time zero falls; the curve shows what they apply.
  if (firWindow.type == kWindowFlatTop) {
    const double at = half ? curve[0] : curve[n / 2];
    if (at > 0.0) {
      for (int i = 0; i < n; ++i) curve[i] /= at;
    }
  }
}

const double* EQBank::getImpulse(int channel) {
  if (!convolutionEnabled.load(std::memory_order_seq_cst) || channels == 0) return nullptr;
  if (linked) return impulseBuffers[0].get();
  const int c = ((channel % channels) + channels) % channels;
  return impulseBuffers[c].get();
}

int EQBank::getImpulseLength() { return impulseLength; }

const double* EQBank::getWindowCurve() { return windowCurve.get(); }

int EQBank::getLatency() {
  // The delay of the kernels handed to the audio side: a length change or a mode switch counts from
  // the moment its kernels are ready, not from the setter.
  return latency_.load(std::memory_order_acquire);
}

int EQBank::getPlayingLatency() const { return audioKernels_ != nullptr ? audioKernels_->latency : 0; }

void EQBank::setWindowType(int type) {
  if (type == firWindow.type) return;
  firWindow.type = type;
  firWindow.cachedLength = 0;
}

float EQBank::setWindowParameter(float normalised) {
  const float mapped = mapWindowParameter(firWindow.type, normalised);
  if (differ(mapped, firWindow.parameter)) {
    firWindow.parameter = mapped;
    firWindow.cachedLength = 0;
  }
  return mapped;
}

void EQBank::setPadding(int factor) {
  if (factor == 1 || factor == 2 || factor == 4 || factor == 8) padding = factor;
}

void EQBank::setImpulseLength(int samples) {
  if (!isPowerOfTwo(samples) || samples < kMinImpulseLength || samples > kMaxImpulseLength) return;
  if (samples == impulseLength) return;
  // The audio keeps the convolvers it has; the next setMode builds and hands over new ones.
  convolutionEnabled.store(false, std::memory_order_seq_cst);
  for (auto& buffer : impulseBuffers) buffer = std::make_unique<double[]>(samples);
  impulseLength = samples;
  windowCurve = std::make_unique<double[]>(samples);
  firWindow.cachedLength = 0;
  mode = -1;
}

void EQBank::setCompensationLength(int samples) {
  if (!isPowerOfTwo(samples) || samples < kMinCompensationLength || samples > kMaxCompensationLength) return;
  if (samples == compensationLength) return;
  convolutionEnabled.store(false, std::memory_order_seq_cst);
  compensationLength = samples;
  compensationWindow.cachedLength = 0;
  mode = -1;
}
