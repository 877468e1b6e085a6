#pragma once
// What the bank's tests share: a band filter with closed-form sections chosen from the settings (so a
// test knows what every band must do) and a count of the designs the bank asks for; signals and block
// loops.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "dsp/BankFilter.h"
#include "dsp/DF1Cascade.h"
#include "dsp/EQBank.h"
#include "dsp/SectionDesign.h"

namespace banktest {

// Designs of a band that was not bypassed (flat switches are cheap and not counted).
inline std::atomic<int> designs{0};

// Peak (type 3): one matched bell; subtype 11 splits it into two bells of half the gain, a fifth apart,
// for a two-section band; a bell within 0.01 dB of 0 is flat. Shelves (2, 5): one bell at the corner
// (a stand-in with the right shape class). Low-pass (6): order / 2 matched sections (one to four).
// Anything else: flat.
class TestDesign : public DF1Cascade {
 public:
  void design() override {
    if (type == kBandFlat || bypass != 0) {
      flat = 1;
      sectionCount = 1;
      setUnity(false);
      return;
    }
    if (!dirty) return;
    dirty = false;
    ++designs;
    BiquadSection s[kMaxCascadeSections];
    int n = 1;
    const double fs = sampleRate;
    switch (type) {
      case kBandPeak:
      case kBandLowShelf:
      case kBandHighShelf:
        if (std::abs(gain) <= 0.01f) {
          flat = 1;
          sectionCount = 1;
          setUnity(false);
          return;
        }
        if (type == kBandPeak && subtype == 11) {
          designPeakingMatched(gain * 0.5, frequency, q, fs, s[0]);
          designPeakingMatched(gain * 0.5, frequency * 1.5, q, fs, s[1]);
          n = 2;
        } else {
          designPeakingMatched(gain, frequency, q, fs, s[0]);
        }
        break;
      case kBandLowPass:
        n = std::clamp(order / 2, 1, kMaxCascadeSections);
        for (int i = 0; i < n; ++i) designLowpassMatched(frequency, 0.55 + 0.4 * i, fs, s[i]);
        break;
      default:
        flat = 1;
        sectionCount = 1;
        setUnity(false);
        return;
    }
    flat = 0;
    setCoefficients(s, n);
  }
};

inline std::unique_ptr<EQ> makeFilter() { return std::make_unique<BankFilter<TestDesign>>(); }

inline std::unique_ptr<EQBank> makeBank(int channels, float fs = 48000.0f) {
  auto bank = std::make_unique<EQBank>(8192, 32, 64, channels, makeFilter);
  bank->setSampleRate(fs);
  return bank;
}

// A band switched on everywhere with the given settings.
inline void setBand(EQBank& bank, int band, int type, float hz, float gain, float q, int subtype = 0,
                    int order = 2, int mask = -1) {
  bank.setBandBypass(0, band, mask);
  bank.setBandType(type, band, mask);
  bank.setBandSubtype(subtype, band, mask);
  bank.setBandFrequency(hz, band, mask);
  bank.setBandGain(gain, band, mask);
  bank.setBandQ(q, band, mask);
  bank.setBandOrder(order, band, mask);
}

using Signal = std::vector<std::vector<double>>;

inline Signal randomSignal(int channels, int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Signal x(channels, std::vector<double>(frames));
  for (auto& ch : x) {
    for (double& v : ch) v = u(rng);
  }
  return x;
}

// Runs the whole signal through the bank in blocks of `block` samples.
inline void run(EQBank& bank, Signal& x, int block = 1024) {
  const int frames = static_cast<int>(x[0].size());
  std::vector<double*> pointers(x.size());
  for (int done = 0; done < frames; done += block) {
    const int n = std::min(block, frames - done);
    for (size_t c = 0; c < x.size(); ++c) pointers[c] = x[c].data() + done;
    bank.process(pointers.data(), n, static_cast<int>(x.size()));
  }
}

// Lets every ramp run out on silence, so the next sample starts from settled coefficients and a clear
// history.
inline void settle(EQBank& bank) {
  Signal silence(bank.getChannels(), std::vector<double>(4096, 0.0));
  run(bank, silence);
}

inline bool bitEqual(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace banktest
