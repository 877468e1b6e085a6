#pragma once
// A band filter for the bank's tests: closed-form sections chosen from the settings, so a test knows
// what every band must do, and a count of the designs the bank asks for.

#include <algorithm>
#include <atomic>
#include <memory>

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

}  // namespace banktest
