#include "dsp/EQBank.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "dsp/BankFilter.h"
#include "dsp/CascadeKernel.h"
#include "dsp/ImpulseDesign.h"

namespace {

constexpr int kDefaultScratch = 1024;
constexpr int kMaxImpulseLength = 262144;
constexpr int kMinImpulseLength = 1024;
constexpr int kMaxCompensationLength = 512;
constexpr int kMinCompensationLength = 16;

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

bool sameBits(const BiquadSection& x, const BiquadSection& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// A history value whose biased exponent is 0 or 1 (below 2^-1021, denormals included) would keep the
// recursion in denormal arithmetic through a long tail of silence; an infinite or NaN one would keep
// the band silent or screaming after a single bad sample.
inline double flushed(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const unsigned exponent = static_cast<unsigned>(bits >> 52) & 0x7ffu;
  return (exponent <= 1u || exponent == 0x7ffu) ? 0.0 : v;
}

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
    setCoefficientRow(q, &SectionLanes::dlt, lane,
                      {(next.b0 - c.b0) * 0.001, (next.b1 - c.b1) * 0.001, (next.b2 - c.b2) * 0.001,
                       (next.a1 - c.a1) * 0.001, (next.a2 - c.a2) * 0.001});
    changed |= !(next == c);
  }
  if (changed) band.rampCounter[lane] = kCoefficientRampLength;
  band.count[lane] = n;
  band.processed[lane] = std::max(n, running);
  band.flat[lane] = flat;
}

using Complex = std::complex<double>;

// The band's analogue response at f from its unforced prototype (a bypassed band answers 1), with a
// vanishing denominator product answered as 1.
Complex analogResponse(const EQ& filter, double hz) {
  AnalogPrototype p = AnalogPrototype::unity();
  filter.computePrototype(p, false);
  Complex n{1.0, 0.0}, d{1.0, 0.0};
  for (int i = 0; i < p.count; ++i) {
    const AnalogSection& s = p.sections[i];
    if (s.b0 != 0.0 || s.a0 != 0.0) {
      n *= Complex(s.b0 - s.b2 * hz * hz, s.b1 * hz);
      d *= Complex(s.a0 - s.a2 * hz * hz, s.a1 * hz);
    } else if (s.b1 != 0.0 || s.a1 != 0.0) {
      n *= Complex(s.b1, s.b2 * hz);
      d *= Complex(s.a1, s.a2 * hz);
    } else {
      n *= s.b2;
      d *= s.a2;
    }
  }
  if (std::norm(d) == 0.0) return {1.0, 0.0};
  return n / d;
}

Complex digitalResponse(const EQ& filter, double hz) {
  double re = 1.0, im = 0.0;
  filter.getDigitalResponse(hz, &re, &im);
  return {re, im};
}

}  // namespace

EQBank::EQBank(int impulseLength, int bands, int compensationLength, int channels)
    : EQBank(impulseLength, bands, compensationLength, channels, FilterFactory{}) {}

EQBank::EQBank(int impulseLength, int /*bands*/, int compensationLength, int channels, FilterFactory factory)
    : factory_(std::move(factory)) {
  if (!factory_) factory_ = makeBankFilter;
  this->impulseLength =
      isPowerOfTwo(impulseLength) ? std::clamp(impulseLength, kMinImpulseLength, kMaxImpulseLength) : 8192;
  this->compensationLength =
      isPowerOfTwo(compensationLength)
          ? std::clamp(compensationLength, kMinCompensationLength, kMaxCompensationLength)
          : 64;
  firWindow.type = kWindowKaiser;
  firWindow.parameter = mapWindowParameter(kWindowKaiser, 0.5f);
  compensationWindow.type = kWindowKaiser;
  compensationWindow.parameter = mapWindowParameter(kWindowKaiser, 0.5f);
  for (auto& row : design_.filters) {
    for (FilterSet& f : row)
      f = FilterSet{{kUnityBiquad, kUnityBiquad, kUnityBiquad, kUnityBiquad}, 1, 0, false, false};
  }
  lanes_ = std::make_unique<BandLanes[]>(kBankBandCount);
  for (int b = 0; b < kBankBandCount; ++b) {
    for (int l = 0; l < kBankLanes; ++l) resetLane(lanes_[b], l);
  }
  serialStages_.reserve(kBankBandCount * kBankSections);
  bandStages_.reserve(kBankSections);
  fanStages_.reserve(kBankBandCount);
  windowCurve = std::make_unique<double[]>(this->impulseLength);
  ensureScratch(kDefaultScratch);
  setSampleRate(44100.0f);
  setChannels(channels);
}

EQBank::~EQBank() { setChannels(0); }

std::unique_ptr<EQ> EQBank::makeBankFilter() { return makeDefaultBankFilter(); }

// ---------------------------------------------------------------------------------------------------
// Design side

EQ* EQBank::getFilter(int band, int channel) {
  if (band < 0 || band >= bands || channel < 0 || channel >= channels) return nullptr;
  return filters[static_cast<size_t>(band) * channels + channel].get();
}

void EQBank::setChannels(int n) {
  n = std::clamp(n, 0, kBankMaxChannels);
  if (n == channels) return;
  filters.clear();
  impulseBuffers.clear();
  designedFrom_.clear();
  designedOnce_.clear();
  channels = 0;
  if (n > 0) {
    channels = n;
    filters.reserve(static_cast<size_t>(bands) * n);
    for (int i = 0; i < bands * n; ++i) {
      std::unique_ptr<EQ> filter = factory_();
      filters.push_back(filter ? std::move(filter) : makeBankFilter());
    }
    for (int c = 0; c < n; ++c) impulseBuffers.push_back(std::make_unique<double[]>(impulseLength));
    designedFrom_.assign(static_cast<size_t>(bands) * n, SettingsSignature{});
    designedOnce_.assign(static_cast<size_t>(bands) * n, false);
  }
  // The audio side starts again from pass-through; it learns of the new grid with the next set.
  for (auto& row : design_.filters) {
    for (FilterSet& f : row) {
      const uint32_t generation = f.generation + 1;
      f = FilterSet{{kUnityBiquad, kUnityBiquad, kUnityBiquad, kUnityBiquad}, 1, generation, false, false};
    }
  }
  design_.channels = n;
  // Only a pair shares a kernel.
  if (n != 2) linked = false;
  design_.linked = linked;
  ++design_.resetGeneration;
  modeChanged = true;
  publish();
}

void EQBank::setSampleRate(float hz) {
  if (!(hz > 0.0f) || !std::isfinite(hz)) return;
  sampleRate = hz;
  for (auto& f : filters) {
    f->setSampleRate(hz);
    f->resetState();
  }
  ++design_.resetGeneration;
  publish();
}

void EQBank::setMode(int value) {
  modeChanged = value != mode;
  mode = value;
  convolutionEnabled.store(value != 0, std::memory_order_seq_cst);
  update(true);
}

bool EQBank::parallelFor(const EQ& filter) const {
  if (filter.getBypass() != 0) return false;
  const int type = filter.getType();
  switch (arrangement_) {
    case kPeaksParallel:
      return type == kBandPeak;
    case kPeaksAndShelvesParallel:
      return type == kBandPeak || type == kBandLowShelf || type == kBandHighShelf;
    default:
      return false;
  }
}

// Membership follows the bands' current settings (type, bypass), so a band that has just become a peak
// joins the branch with the design that makes it one.
bool EQBank::applyParallelMembership() {
  bool changed = false;
  for (int b = 0; b < bands; ++b) {
    for (int c = 0; c < channels; ++c) {
      EQ& f = *filters[static_cast<size_t>(b) * channels + c];
      const bool p = parallelFor(f);
      if (f.isParallel() != p) {
        f.setParallel(p);
        changed = true;
      }
      if (design_.filters[b][c].parallel != p) {
        design_.filters[b][c].parallel = p;
        changed = true;
      }
    }
  }
  return changed;
}

void EQBank::setParallelMode(int arrangement) {
  arrangement_ =
      (arrangement == kPeaksParallel || arrangement == kPeaksAndShelvesParallel) ? arrangement : kAllSeries;
  parallel = arrangement_ != kAllSeries;
  if (applyParallelMembership()) publish();
}

void EQBank::setLinked(bool value) {
  const bool next = value && channels == 2;
  if (next == linked) return;
  linked = next;
  design_.linked = next;
  publish();
}

template <typename Setter>
void EQBank::setOnChannels(int band, int mask, Setter setter) {
  if (band >= 0 && band < bands) {
    for (int c = 0; c < channels; ++c) {
      if ((static_cast<unsigned>(mask) >> c) & 1u) setter(*filters[static_cast<size_t>(band) * channels + c]);
    }
  }
  update(false);
}

void EQBank::setBandBypass(int bypass, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setBypass(bypass); });
}
void EQBank::setBandType(int type, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setType(type); });
}
void EQBank::setBandSubtype(int subtype, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setSubtype(subtype); });
}
void EQBank::setBandFrequency(float hz, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setFrequency(hz); });
}
void EQBank::setBandOrder(int order, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setOrder(order); });
}
void EQBank::setBandGain(float dB, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setGain(dB); });
}
void EQBank::setBandQ(float q, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setQ(q); });
}
void EQBank::setBandShift(float shift, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setShift(shift); });
}
void EQBank::setBandPhase(float phase, int band, int mask) {
  setOnChannels(band, mask, [&](EQ& f) { f.setPhase(phase); });
}

EQBank::SettingsSignature EQBank::signatureOf(const EQ& f) const {
  return {f.getBypass(), f.getType(), f.getSubtype(), f.getOrder(), f.getFrequency(),
          f.getGain(),   f.getQ(),    f.getShift(),   f.getPhase(), sampleRate};
}

namespace {
// Settings compared by their bits: a NaN that was designed once is not a change the next time.
template <typename T>
bool differ(const T& x, const T& y) {
  return std::memcmp(&x, &y, sizeof x) != 0;
}
}  // namespace

void EQBank::update(bool force) {
  if (!force) return;
  const bool membershipChanged = applyParallelMembership();
  bool changed = modeChanged || membershipChanged;

  if (mode < kBankFirMinimum) {
    BiquadSection sections[kBankSections];
    for (int b = 0; b < bands; ++b) {
      const size_t row = static_cast<size_t>(b) * channels;
      // The filters' own dirty flags cannot tell: the channels that receive a copy are never designed
      // themselves and stay dirty. What was designed or copied from which settings is kept here.
      bool stale = modeChanged;
      for (int c = 0; c < channels && !stale; ++c) {
        stale = !designedOnce_[row + c] || differ(signatureOf(*filters[row + c]), designedFrom_[row + c]);
      }
      if (!stale) continue;
      changed = true;
      int count = 0;
      int32_t flat = 0;
      bool designed = false;
      for (int c = 0; c < channels; ++c) {
        EQ& f = *filters[row + c];
        if (f.getBypass() != 0) {
          f.design();
        } else if (!designed) {
          f.design();
          count = std::clamp(f.getCoefficients(sections), 1, kBankSections);
          flat = f.isFlat();
          designed = true;
        } else {
          f.setCoefficients(sections, count);
          f.setFlat(flat);
        }
        designedFrom_[row + c] = signatureOf(f);
        designedOnce_[row + c] = true;
      }
    }
  }
  if (changed) {
    collect();
    publish();
  }
  // The compensation (mode 1) reads the filters designed above; the impulse responses (modes 2 to 6)
  // only their prototypes.
  updateKernels();
}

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
  latency_.store(centred ? raw->length / 2 : 0, std::memory_order_release);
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
      fresh->convolvers.back()->init(length);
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

void EQBank::collect() {
  BiquadSection sections[kBankSections];
  for (int b = 0; b < bands; ++b) {
    for (int c = 0; c < channels; ++c) {
      const EQ& f = *filters[static_cast<size_t>(b) * channels + c];
      FilterSet& s = design_.filters[b][c];
      const int count = std::clamp(f.getCoefficients(sections), 1, kBankSections);
      const bool flat = f.isFlat() != 0;
      bool same = count == s.count && flat == s.flat;
      for (int i = 0; i < count && same; ++i) same = sameBits(sections[i], s.sections[i]);
      if (!same) {
        for (int i = 0; i < count; ++i) s.sections[i] = sections[i];
        s.count = count;
        s.flat = flat;
        ++s.generation;
      }
      s.parallel = f.isParallel();
    }
  }
  design_.mode = mode;
  design_.linked = linked;
}

void EQBank::publish() {
  // Waits only while the audio thread copies the previous set out (a few microseconds).
  AudioSet& pending = pending_.claim();
  design_.mode = mode;
  design_.linked = linked;
  pending = design_;
  pending_.publish();
}

const double* EQBank::getImpulse(int channel) {
  if (!convolutionEnabled.load(std::memory_order_seq_cst) || channels == 0) return nullptr;
  if (linked) return impulseBuffers[0].get();
  const int c = ((channel % channels) + channels) % channels;
  return impulseBuffers[c].get();
}

int EQBank::getImpulseLength() { return impulseLength; }

const double* EQBank::getWindowCurve() { return windowCurve.get(); }

double EQBank::getTrueQ(double defaultQ, int band) {
  for (int c = 0; c < channels; ++c) {
    const EQ* f = getFilter(band, c);
    if (f != nullptr && f->getBypass() == 0) return f->getTrueQ();
  }
  return defaultQ;
}

int EQBank::getLatency() {
  // The delay of the kernels handed to the audio side: a length change or a mode switch counts from
  // the moment its kernels are ready, not from the setter.
  return latency_.load(std::memory_order_acquire);
}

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

float EQBank::getAnalogMagnitude(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 1.0f;
  double serial = 1.0;
  Complex sum{1.0, 0.0};
  bool anyParallel = false;
  for (int b = 0; b < bands; ++b) {
    const EQ& f = *getFilter(b, channel);
    if (f.isParallel()) {
      sum += analogResponse(f, hz) - 1.0;
      anyParallel = true;
    } else {
      serial *= f.getAnalogMagnitude(hz, false);
    }
  }
  return static_cast<float>(anyParallel ? serial * std::abs(sum) : serial);
}

float EQBank::getAnalogPhase(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 0.0f;
  double phase = 0.0;
  Complex sum{1.0, 0.0};
  bool anyParallel = false;
  for (int b = 0; b < bands; ++b) {
    const EQ& f = *getFilter(b, channel);
    if (f.isParallel()) {
      sum += analogResponse(f, hz) - 1.0;
      anyParallel = true;
    } else {
      phase += f.getAnalogPhase(hz);
    }
  }
  if (anyParallel) phase += std::arg(sum);
  return static_cast<float>(phase);
}

float EQBank::getDigitalMagnitude(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 1.0f;
  double serial = 1.0;
  Complex sum{1.0, 0.0};
  bool anyParallel = false;
  for (int b = 0; b < bands; ++b) {
    const EQ& f = *getFilter(b, channel);
    if (f.isParallel()) {
      sum += digitalResponse(f, hz) - 1.0;
      anyParallel = true;
    } else {
      serial *= f.getDigitalMagnitude(hz);
    }
  }
  return static_cast<float>(anyParallel ? serial * std::abs(sum) : serial);
}

float EQBank::getAnalogDigitalRatio(float hz, int channel) {
  const float analog = getAnalogMagnitude(hz, channel);
  const float digital = getDigitalMagnitude(hz, channel);
  if (analog != digital && digital != 0.0f) return analog / digital;
  return 1.0f;
}

void EQBank::ensureScratch(int n) {
  if (n <= scratchCapacity) return;
  const size_t values = static_cast<size_t>(n) * kBankLanes;
  scratchA = std::make_unique<double[]>(values);
  scratchB = std::make_unique<double[]>(values);
  work_ = std::make_unique<double[]>(values);
  scratchCapacity = n;
}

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
        prepareBlock(chunk);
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
// where its ramp stands. A band that runs on no lane costs only this look.
void EQBank::prepareBlock(int /*frames*/) {
  anyBandRuns_ = false;
  for (int b = 0; b < kBankBandCount; ++b) {
    BandLanes& band = lanes_[b];
    bool runs = false;
    for (int l = 0; l < audioChannels_; ++l) {
      const bool active = ((includedLanes_ >> l) & 1u) && !(band.flat[l] && band.rampCounter[l] <= 0);
      runs |= active;
    }
    bandRuns_[b] = runs;
    if (!runs) continue;
    anyBandRuns_ = true;
    for (int l = 0; l < kBankLanes; ++l) {
      if (l >= audioChannels_) {
        // Lanes past the last channel carry silence through pass-through sections; they run whatever
        // keeps the vector whole.
        band.rampAt[l] = -1.0;
        for (int s = 0; s < kBankSections; ++s) band.serialMask[s][l] = band.parallelMask[s][l] = -1;
        continue;
      }
      const bool active = ((includedLanes_ >> l) & 1u) && !(band.flat[l] && band.rampCounter[l] <= 0);
      band.rampAt[l] = active && band.rampCounter[l] >= 0 ? static_cast<double>(band.rampCounter[l]) : -1.0;
      for (int s = 0; s < kBankSections; ++s) {
        const bool runsSection = active && s < band.processed[l];
        band.serialMask[s][l] = runsSection && !band.parallel[l] ? -1 : 0;
        band.parallelMask[s][l] = runsSection && band.parallel[l] ? -1 : 0;
      }
      if (active) {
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

bool anyLane(const int64_t* mask, int width, int lane0, int channels) {
  for (int l = lane0; l < std::min(lane0 + width, channels); ++l) {
    if (mask[l] != 0) return true;
  }
  return false;
}

}  // namespace

void EQBank::processLanes(double** pieces, int frames, int width, int lane0) {
  double* work = work_.get();
  // Interleave the lanes; a lane without a buffer (or past the last channel) carries silence.
  for (int l = 0; l < width; ++l) {
    const double* in = pieces[lane0 + l];
    if (lane0 + l < audioChannels_ && in != nullptr) {
      for (int t = 0; t < frames; ++t) work[t * width + l] = in[t];
    } else {
      for (int t = 0; t < frames; ++t) work[t * width + l] = 0.0;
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

  for (int l = 0; l < width; ++l) {
    double* out = pieces[lane0 + l];
    if (lane0 + l >= audioChannels_ || out == nullptr) continue;
    for (int t = 0; t < frames; ++t) out[t] = work[t * width + l];
  }
}
