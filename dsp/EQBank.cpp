// The bank's design grid: the band filters by channel, their settings and designs, and the complete
// sets handed to the audio side. The kernel sets are in EQBankKernels.cpp, the response queries in
// EQBankResponses.cpp, the audio side in EQBankAudio.cpp.
#include "dsp/EQBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/BankFilter.h"
#include "dsp/EQBankInternal.h"

using namespace eq_bank_detail;

namespace {

constexpr int kDefaultScratch = 1024;

// Compares bytes, not values: identical NaNs count as equal, and 0.0 differs from -0.0. A set is
// therefore replaced whenever its stored bits would change.
bool sameBits(const BiquadSection& x, const BiquadSection& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

}  // namespace

EQBank::EQBank(int impulseLength, int bands, int compensationLength, int channels)
    : EQBank(impulseLength, bands, compensationLength, channels, FilterFactory{}) {}

EQBank::EQBank(int impulseLength, int /*bands*/, int compensationLength, int channels, FilterFactory factory)
    : factory_(std::move(factory)) {
  if (!factory_) factory_ = makeBankFilter;
  // A length that is not a power of two is replaced by the default, not rounded: 5000 becomes
  // 8192. Only powers of two are clamped to the range.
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
  resetAudioSide();
  // Reserved at full size here, so that filling them later up to that many entries does not
  // allocate.
  serialStages_.reserve(kBankBandCount * kBankSections);
  bandStages_.reserve(kBankSections);
  fanStages_.reserve(kBankBandCount);
  windowCurve = std::make_unique<double[]>(this->impulseLength);
  ensureScratch(kDefaultScratch);
  // The grid is still empty at this point, so this records the rate and publishes; the filters are
  // made by setChannels below.
  setSampleRate(44100.0f);
  setChannels(channels);
}

EQBank::~EQBank() { setChannels(0); }

std::unique_ptr<EQ> EQBank::makeBankFilter() { return makeDefaultBankFilter(); }

// ---------------------------------------------------------------------------------------------------
// Design side

EQ* EQBank::getFilter(int band, int channel) {
  if (band < 0 || band >= bands || channel < 0 || channel >= channels) return nullptr;
  // The grid is stored band by band: with two channels, band 3 of channel 1 is entry 3 * 2 + 1 =
  // 7. A change of the channel count moves the entries.
  return filters[static_cast<size_t>(band) * channels + channel].get();
}

// A new count destroys every filter and builds new ones, so pointers from getFilter dangle
// afterwards and the bands' settings have to be given again. The same count leaves everything
// alone.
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
      // A factory may answer null; the default filter then takes the place, because the other
      // methods use the entries without a check.
      filters.push_back(filter ? std::move(filter) : makeBankFilter());
    }
    for (int c = 0; c < n; ++c) impulseBuffers.push_back(std::make_unique<double[]>(impulseLength));
    designedFrom_.assign(static_cast<size_t>(bands) * n, SettingsSignature{});
    designedOnce_.assign(static_cast<size_t>(bands) * n, false);
  }
  // The audio side starts again from pass-through; it learns of the new grid with the next set.
  for (auto& row : design_.filters) {
    for (FilterSet& f : row) {
      // The generation goes on from its old value instead of restarting, so the unity set does not
      // carry the number of the set it replaces.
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
  // Written as a negated comparison so that NaN is refused together with zero and negative rates.
  if (!(hz > 0.0f) || !std::isfinite(hz)) return;
  sampleRate = hz;
  for (auto& f : filters) {
    f->setSampleRate(hz);
    f->resetState();
  }
  // No band is redesigned here. The rate is part of each band's signature, so the next forced
  // update finds the designs stale.
  ++design_.resetGeneration;
  publish();
}

void EQBank::setMode(int value) {
  // Compared before the mode is overwritten. The forced update below runs even when the mode stays
  // the same, and so also applies settings still waiting.
  modeChanged = value != mode;
  mode = value;
  convolutionEnabled.store(value != 0, std::memory_order_seq_cst);
  update(true);
}

bool EQBank::runsParallel(const EQ& filter) const {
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
      const size_t i = static_cast<size_t>(b) * channels + c;
      EQ& f = *filters[i];
      // Two flags are kept apart: the filter's own, which is off for a band designed flat, and the
      // set's, which follows type and bypass alone. A flat peak in a parallel arrangement has the
      // first false and the second true.
      const bool answer = answersParallel(f, i);
      if (f.isParallel() != answer) {
        f.setParallel(answer);
        changed = true;
      }
      const bool runs = runsParallel(f);
      if (design_.filters[b][c].parallel != runs) {
        design_.filters[b][c].parallel = runs;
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
  // Publishes only if some band moved: choosing parallel peaks in a grid without active peaks
  // sends nothing.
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
      // Bit c of the mask selects channel c: 1 is the first channel, 2 the second, 3 both. Bits
      // beyond the channel count have no effect.
      if ((static_cast<unsigned>(mask) >> c) & 1u) setter(*filters[static_cast<size_t>(band) * channels + c]);
    }
  }
  // An unforced update returns at once, so the setters only record values. Several can be called
  // in a row and one update(true) then designs and publishes them together.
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

// Holds the settings a design is made from. The parallel flag is left out, so joining or leaving
// the branch does not by itself make a band stale.
EQBank::SettingsSignature EQBank::signatureOf(const EQ& f) const {
  return {f.getBypass(), f.getType(), f.getSubtype(), f.getOrder(), f.getFrequency(),
          f.getGain(),   f.getQ(),    f.getShift(),   f.getPhase(), sampleRate};
}

bool EQBank::answersParallel(const EQ& filter, size_t index) const {
  if (!runsParallel(filter)) return false;
  // The flat flag counts only while it belongs to the current settings. If a peak was designed
  // flat and its gain is then edited, the signatures differ, the old flag is ignored and the band
  // answers parallel until it is designed again.
  const bool designedAsSet = designedOnce_[index] && !differ(signatureOf(filter), designedFrom_[index]);
  return !(designedAsSet && filter.isFlat() != 0);
}

void EQBank::update(bool force) {
  if (!force) return;
  bool changed = modeChanged;

  // Only the modes below kBankFirMinimum need the filters' coefficients; in the others the designs
  // keep their last state and stay stale until such a mode returns.
  if (mode < kBankFirMinimum) {
    BiquadSection sections[kBankSections];
    for (int b = 0; b < bands; ++b) {
      const size_t row = static_cast<size_t>(b) * channels;
      // The filters' own dirty flags cannot tell: the channels that receive a copy are never designed
      // themselves and stay dirty. What was designed or copied from which settings is kept here.
      bool stale = modeChanged;
      for (int c = 0; c < channels && !stale; ++c) {
        // One differing channel makes the whole band stale, because the channels may share a
        // design.
        stale = !designedOnce_[row + c] || differ(signatureOf(*filters[row + c]), designedFrom_[row + c]);
      }
      if (!stale) continue;
      changed = true;
      int count = 0;
      int32_t flat = 0;
      bool designed = false;
      for (int c = 0; c < channels; ++c) {
        EQ& f = *filters[row + c];
        // Bypassed channels design for themselves and are never the source of a copy. With three
        // channels and the first bypassed, channel 0 designs alone, channel 1 designs, and channel
        // 2 takes the sections and flat flag of channel 1.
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
        // Recorded for copies too, or a channel that never runs design would make its band stale
        // at every update.
        designedFrom_[row + c] = signatureOf(f);
        designedOnce_[row + c] = true;
      }
    }
  }
  // After the designs: a band that has just come out flat answers serial, one that no longer is rejoins.
  if (applyParallelMembership()) changed = true;
  if (changed) {
    // Must come before publish, which sends design_ as it stands and does not read the filters.
    collect();
    publish();
  }
  // The compensation (mode 1) reads the filters designed above; the impulse responses (modes 2 to 6)
  // only their prototypes.
  updateKernels();
}

void EQBank::collect() {
  BiquadSection sections[kBankSections];
  for (int b = 0; b < bands; ++b) {
    for (int c = 0; c < channels; ++c) {
      const EQ& f = *filters[static_cast<size_t>(b) * channels + c];
      FilterSet& s = design_.filters[b][c];
      const int count = std::clamp(f.getCoefficients(sections), 1, kBankSections);
      const bool flat = f.isFlat() != 0;
      // The generation moves only if the count, the flat flag or a section's bits differ, so a
      // redesign with the same result looks unchanged. Sections past the count are neither
      // compared nor refreshed.
      bool same = count == s.count && flat == s.flat;
      for (int i = 0; i < count && same; ++i) same = sameBits(sections[i], s.sections[i]);
      if (!same) {
        for (int i = 0; i < count; ++i) s.sections[i] = sections[i];
        s.count = count;
        s.flat = flat;
        ++s.generation;
      }
      // Set outside the comparison: a change of membership alone does not advance the generation.
      s.parallel = runsParallel(f);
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
  // The whole state is copied, so replacing a set that was not taken loses nothing. Resets and new
  // sections are told by counters, not by flags, and so need no merging with the earlier set.
  pending = design_;
  pending_.publish();
}

// The first channel on which the band is not bypassed answers for all. The default comes back if
// there is none, or if the band is out of range and getFilter gives null.
double EQBank::getTrueQ(double defaultQ, int band) {
  for (int c = 0; c < channels; ++c) {
    const EQ* f = getFilter(band, c);
    if (f != nullptr && f->getBypass() == 0) return f->getTrueQ();
  }
  return defaultQ;
}

void EQBank::ensureScratch(int n) {
  // The buffers only grow: at a capacity of 1024, a request for 512 keeps them and one for 2048
  // replaces all three, losing their contents.
  if (n <= scratchCapacity) return;
  const size_t values = static_cast<size_t>(n) * kBankLanes;
  scratchA = std::make_unique<double[]>(values);
  scratchB = std::make_unique<double[]>(values);
  work_ = std::make_unique<double[]>(values);
  // Raised last, so an allocation that throws leaves the old capacity, which every buffer still
  // covers.
  scratchCapacity = n;
}
