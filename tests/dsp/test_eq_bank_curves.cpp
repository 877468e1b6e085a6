// The batched curves of the bank and of its bands against the per-frequency answers, worked out here
// from each band's own per-frequency queries: the same values, in every arrangement, for bypassed bands
// and bands whose design is a plain cascade.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "dsp/EQBank.h"

namespace {

using Complex = std::complex<double>;

struct Band {
  int type, subtype;
  float hz, gain, q;
  int order;
  int bypass;
};

// A spread of kinds: peaks, shelves, passes of several slopes, a notch, an all-pass, one bypassed peak.
const Band kBands[] = {
    {kBandHighPass, 0, 30.0f, 0.0f, 0.707f, 4, 0},   {kBandLowShelf, 0, 120.0f, 4.0f, 0.8f, 2, 0},
    {kBandPeak, 0, 400.0f, -6.0f, 2.0f, 2, 0},       {kBandPeak, 3, 1500.0f, 9.0f, 0.5f, 2, 0},
    {kBandNotch, 0, 3000.0f, 0.0f, 8.0f, 2, 0},      {kBandHighShelf, 0, 8000.0f, -3.0f, 0.7f, 2, 0},
    {kBandLowPass, 2, 16000.0f, 0.0f, 0.707f, 6, 0}, {kBandAllPass, 0, 700.0f, 0.0f, 1.0f, 2, 0},
    {kBandPeak, 0, 5000.0f, 12.0f, 4.0f, 2, 1},
};

// Band i of the bank takes row i of kBands, which lets the tests below use one index for both.
// Bands past the ninth row keep whatever a new bank gives them, and bankAt still includes them.
std::unique_ptr<EQBank> makeBank(int channels, int arrangement, float rate) {
  auto bank = std::make_unique<EQBank>(8192, 32, 64, channels);
  bank->setSampleRate(rate);
  int index = 0;
  for (const Band& b : kBands) {
    // A mask of -1 has every bit set, so the setting reaches all channels. The gain change after
    // the loop sets a single bit instead, 1 << 5 = 32 for the last of six channels.
    bank->setBandBypass(b.bypass, index, -1);
    bank->setBandType(b.type, index, -1);
    bank->setBandSubtype(b.subtype, index, -1);
    bank->setBandFrequency(b.hz, index, -1);
    bank->setBandGain(b.gain, index, -1);
    bank->setBandQ(b.q, index, -1);
    bank->setBandOrder(b.order, index, -1);
    ++index;
  }
  // The last channel differs, so that the curves are read from the channel asked for.
  if (channels > 1) bank->setBandGain(-9.0f, 2, 1 << (channels - 1));
  // The arrangement and mode follow all the band settings. The design tests show changed bands
  // being designed at setMode, so a setting made after it could leave the queries reading an older
  // design.
  bank->setParallelMode(arrangement);
  bank->setMode(kBankRecursive);
  return bank;
}

// Points are spaced evenly in log frequency from 10 Hz up to half the sample rate. With n = 257 at
// 48000 Hz, index 128 is the halfway exponent 0.5 and gives sqrt(10 * 24000), about 490 Hz. n must
// be at least 2, because n = 1 divides zero by zero.
std::vector<double> logFrequencies(int n, double rate) {
  std::vector<double> hz(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) hz[static_cast<size_t>(i)] = 10.0 * std::pow(rate * 0.5 / 10.0, i / (n - 1.0));
  return hz;
}

// The whole bank at one frequency from the bands' per-frequency queries.
struct Point {
  double analogMagnitude, analogPhase, digitalMagnitude, digitalPhase;
};

// Serial bands multiply their magnitudes and add their phases, while each parallel band adds H - 1
// to a complex sum that starts at 1. Two parallel bands with H = 2 give 1 + 1 + 1 = 3, where in
// series they would give 4. The phase total is not wrapped, so several serial bands can carry it
// past pi.
Point bankAt(EQBank& bank, int channel, double hz) {
  double aSerial = 1.0, aPhase = 0.0, dSerial = 1.0, dPhase = 0.0;
  Complex aSum(1.0, 0.0), dSum(1.0, 0.0);
  bool anyParallel = false;
  for (int b = 0; b < kBankBandCount; ++b) {
    const EQ& f = *bank.getFilter(b, channel);
    AnalogPrototype p = AnalogPrototype::unity();
    f.computePrototype(p, false);
    double re = 1.0, im = 0.0;
    f.getDigitalResponse(hz, &re, &im);
    if (f.isParallel()) {
      anyParallel = true;
      aSum += evaluateBandResponse(p, hz).response - 1.0;
      dSum += Complex(re, im) - 1.0;
    } else {
      aSerial *= f.getAnalogMagnitude(hz, false);
      aPhase += f.getAnalogPhase(hz);
      dSerial *= f.getDigitalMagnitude(hz);
      dPhase += std::atan2(im, re);
    }
  }
  // Without a parallel band the sums are still exactly 1, with magnitude 1 and phase 0, so leaving
  // them out changes nothing.
  if (!anyParallel) return {aSerial, aPhase, dSerial, dPhase};
  return {aSerial * std::abs(aSum), aPhase + std::arg(aSum), dSerial * std::abs(dSum),
          dPhase + std::arg(dSum)};
}

struct Case {
  const char* name;
  int channels;
  int channel;
  int arrangement;
  float rate;
};

// The rows that ask for the last of several channels must see the -9 dB that makeBank gives band 2
// there. The eight-channel row asks for channel 0 and must still see -6 dB.
const Case kCases[] = {
    {"mono, serial", 1, 0, kAllSeries, 44100.0f},
    {"stereo, peaks parallel, second channel", 2, 1, kPeaksParallel, 48000.0f},
    {"six channels, peaks and shelves parallel, last channel", 6, 5, kPeaksAndShelvesParallel, 96000.0f},
    {"eight channels, serial, first channel", 8, 0, kAllSeries, 192000.0f},
};

// Magnitudes scale this by max(1, value), so the bound is absolute below 1 and relative above it.
// Phases use it as an absolute bound in radians.
constexpr double kTolerance = 1e-12;

}  // namespace

TEST(EQBankCurves, BatchedBankCurvesEqualThePerFrequencyAnswers) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto bank = makeBank(c.channels, c.arrangement, c.rate);
    const std::vector<double> hz = logFrequencies(257, c.rate);
    const size_t n = hz.size();
    std::vector<double> am(n), ap(n), dm(n), dp(n);
    bank->getCurves(hz.data(), static_cast<int>(n), c.channel, {am.data(), ap.data(), dm.data(), dp.data()});
    for (size_t i = 0; i < n; ++i) {
      const Point want = bankAt(*bank, c.channel, hz[i]);
      ASSERT_NEAR(am[i], want.analogMagnitude, kTolerance * std::max(1.0, want.analogMagnitude)) << hz[i];
      ASSERT_NEAR(ap[i], want.analogPhase, kTolerance) << hz[i];
      ASSERT_NEAR(dm[i], want.digitalMagnitude, kTolerance * std::max(1.0, want.digitalMagnitude)) << hz[i];
      ASSERT_NEAR(dp[i], want.digitalPhase, kTolerance) << hz[i];
      // The per-frequency queries of the bank answer the same, in their float.
      const float f = static_cast<float>(hz[i]);
      // A frequency that changes when rounded to float would query the bank at another point, so
      // only exact ones are compared. The first point, 10 Hz, always qualifies.
      if (static_cast<double>(f) == hz[i]) {
        EXPECT_EQ(bank->getAnalogMagnitude(f, c.channel), static_cast<float>(am[i]));
        EXPECT_EQ(bank->getDigitalMagnitude(f, c.channel), static_cast<float>(dm[i]));
      }
    }
    // Only some outputs asked for: the same values.
    std::vector<double> onlyDigital(n);
    bank->getCurves(hz.data(), static_cast<int>(n), c.channel, {.digitalMagnitude = onlyDigital.data()});
    EXPECT_EQ(onlyDigital, dm);
  }
}

TEST(EQBankCurves, BatchedBandCurvesEqualThePerFrequencyAnswers) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto bank = makeBank(c.channels, c.arrangement, c.rate);
    const std::vector<double> hz = logFrequencies(129, c.rate);
    const size_t n = hz.size();
    for (int b = 0; b < static_cast<int>(std::size(kBands)); ++b) {
      for (bool force : {false, true}) {
        std::vector<double> am(n), ap(n), dm(n), dp(n);
        bank->getBandCurves(b, c.channel, hz.data(), static_cast<int>(n), force,
                            {am.data(), ap.data(), dm.data(), dp.data()});
        const EQ& f = *bank->getFilter(b, c.channel);
        AnalogPrototype p = AnalogPrototype::unity();
        f.computePrototype(p, force);
        for (size_t i = 0; i < n; ++i) {
          double re = 1.0, im = 0.0;
          f.getDigitalResponse(hz[i], &re, &im);
          ASSERT_NEAR(am[i], f.getAnalogMagnitude(hz[i], force), kTolerance * std::max(1.0, am[i]));
          // This phase comes from the prototype computed with the same force flag as the curves,
          // so forced and unforced curves are each held to their own sections.
          ASSERT_NEAR(ap[i], analogPhase(p.sections, p.count, hz[i]), kTolerance);
          ASSERT_NEAR(dm[i], f.getDigitalMagnitude(hz[i]), kTolerance * std::max(1.0, dm[i]));
          ASSERT_NEAR(dp[i], std::atan2(im, re), kTolerance);
        }
        // A bypassed band answers flat unless forced.
        if (kBands[b].bypass != 0 && !force) {
          for (double v : am) ASSERT_EQ(v, 1.0);
        }
      }
    }
  }
}

TEST(EQBankCurves, OutOfRangeAnswersFlat) {
  auto bank = makeBank(2, kAllSeries, 48000.0f);
  const std::vector<double> hz = logFrequencies(16, 48000.0);
  struct Ask {
    int band, channel;
  };
  // Bands -1 and 32 lie just outside bands 0 to 31, and channels 2 and -1 just outside a
  // two-channel bank. Rows with band 0 test the channel check of getCurves, the others the band
  // check of getBandCurves.
  for (const Ask a : {Ask{-1, 0}, Ask{32, 0}, Ask{0, 2}, Ask{0, -1}}) {
    // The outputs start at -5, a value no flat answer contains, so a call that returned without
    // writing would fail.
    std::vector<double> am(16, -5.0), ap(16, -5.0), dm(16, -5.0), dp(16, -5.0);
    if (a.band == 0) {
      bank->getCurves(hz.data(), 16, a.channel, {am.data(), ap.data(), dm.data(), dp.data()});
    } else {
      bank->getBandCurves(a.band, a.channel, hz.data(), 16, true,
                          {am.data(), ap.data(), dm.data(), dp.data()});
    }
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(am[i], 1.0);
      EXPECT_EQ(ap[i], 0.0);
      EXPECT_EQ(dm[i], 1.0);
      EXPECT_EQ(dp[i], 0.0);
    }
  }
}
