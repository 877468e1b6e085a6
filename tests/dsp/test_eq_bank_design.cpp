// The bank with its own band filters (the matched design): the parallel branch, the design counts and
// the processed response for real band types.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/BankFilter.h"
#include "dsp/EQBank.h"
#include "dsp/MarrowenEQ.h"
#include "test_eq_bank_filter.h"

namespace {

using banktest::bitEqual;
using banktest::randomSignal;
using banktest::run;
using banktest::settle;
using banktest::Signal;

std::atomic<int> designs{0};

// The bank's filter with a count of the designs that do work (a band switched off only goes flat).
class CountingFilter : public BankFilter<MarrowenEQ> {
 public:
  void design() override {
    if (getBypass() == 0 && getType() != kBandFlat && isDirty()) ++designs;
    BankFilter<MarrowenEQ>::design();
  }
};

std::unique_ptr<EQBank> makeBank(int channels, bool counting = false) {
  std::unique_ptr<EQBank> bank;
  if (counting) {
    bank =
        std::make_unique<EQBank>(8192, 32, 64, channels, [] { return std::make_unique<CountingFilter>(); });
  } else {
    bank = std::make_unique<EQBank>(8192, 32, 64, channels);
  }
  bank->setSampleRate(48000.0f);
  return bank;
}

struct Band {
  int type, subtype;
  float hz, gain, q;
  int order;
};

void apply(EQBank& bank, int index, const Band& b) {
  bank.setBandBypass(0, index, -1);
  bank.setBandType(b.type, index, -1);
  bank.setBandSubtype(b.subtype, index, -1);
  bank.setBandFrequency(b.hz, index, -1);
  bank.setBandGain(b.gain, index, -1);
  bank.setBandQ(b.q, index, -1);
  bank.setBandOrder(b.order, index, -1);
}

std::complex<double> response(EQ& f, double hz) {
  double re = 0.0, im = 0.0;
  f.getDigitalResponse(hz, &re, &im);
  return {re, im};
}

TEST(EQBankDesign, ParallelFiltersDesignTheirWholeResponse) {
  // A peak at 0 dB in a parallel arrangement is flat: it answers serial, and adds nothing.
  {
    auto bank = makeBank(2);
    apply(*bank, 4, {kBandPeak, 0, 1000.0f, 0.0f, 1.0f, 2});
    bank->setParallelMode(kPeaksParallel);
    bank->setMode(0);
    ASSERT_FALSE(bank->getFilter(4, 0)->isParallel());
    Signal x = randomSignal(2, 8192, 1);
    const Signal input = x;
    run(*bank, x);
    EXPECT_TRUE(bitEqual(x[0], input[0]));
    EXPECT_TRUE(bitEqual(x[1], input[1]));
  }
  // A "FlatTop" bell at +12 dB reads and sounds the same in the parallel branch as in series.
  Signal out[2];
  BiquadSection sections[2][4];
  int counts[2];
  const int arrangements[2] = {kAllSeries, kPeaksParallel};
  for (int i = 0; i < 2; ++i) {
    auto bank = makeBank(2);
    apply(*bank, 4, {kBandPeak, 11, 1000.0f, 12.0f, 1.0f, 2});
    bank->setParallelMode(arrangements[i]);
    bank->setMode(0);
    EXPECT_EQ(bank->getFilter(4, 1)->isParallel(), i == 1);
    counts[i] = bank->getFilter(4, 0)->getCoefficients(sections[i]);
    for (double hz : {100.0, 1000.0, 3000.0}) {
      EXPECT_NEAR(bank->getDigitalMagnitude(static_cast<float>(hz), 0),
                  bank->getFilter(4, 0)->getDigitalMagnitude(hz), 1e-5);
      EXPECT_NEAR(bank->getAnalogMagnitude(static_cast<float>(hz), 0),
                  bank->getFilter(4, 0)->getAnalogMagnitude(hz, false), 1e-5);
    }
    settle(*bank);
    out[i] = randomSignal(2, 8192, 2);
    run(*bank, out[i]);
  }
  ASSERT_EQ(counts[0], counts[1]);
  EXPECT_GE(counts[0], 2) << "the case needs a band of several sections";
  EXPECT_EQ(std::memcmp(sections[0], sections[1], sizeof(BiquadSection) * counts[0]), 0);
  for (int c = 0; c < 2; ++c) {
    double worst = 0.0;
    for (size_t t = 0; t < out[0][c].size(); ++t)
      worst = std::max(worst, std::abs(out[0][c][t] - out[1][c][t]));
    EXPECT_LT(worst, 1e-12) << "channel " << c;
  }
}

TEST(EQBankDesign, UpdatesDesignOnlyTheBandsThatChanged) {
  auto bank = makeBank(2, true);
  for (int b = 0; b < 6; ++b) apply(*bank, b, {kBandPeak, b % 3, 300.0f * (b + 1), 4.0f, 1.0f, 2});
  designs = 0;
  bank->setParallelMode(kPeaksParallel);
  bank->setMode(0);
  EXPECT_EQ(designs, 6);
  // Everything pushed again, as the effect's update does: nothing is designed.
  for (int b = 0; b < 6; ++b) apply(*bank, b, {kBandPeak, b % 3, 300.0f * (b + 1), 4.0f, 1.0f, 2});
  bank->setParallelMode(kPeaksParallel);
  bank->setMode(0);
  EXPECT_EQ(designs, 6);
  // A change of arrangement alone needs no design.
  bank->setParallelMode(kAllSeries);
  bank->setMode(0);
  EXPECT_EQ(designs, 6);
  bank->setBandQ(2.0f, 3, -1);
  bank->update(false);
  EXPECT_EQ(designs, 6);
  bank->setMode(0);
  EXPECT_EQ(designs, 7);
}

// An impulse through the settled bank, transformed, equals the response the processed structure must
// have: serial bands multiply, and in a parallel arrangement they multiply 1 + Σ(H − 1) of the
// parallel ones.
TEST(EQBankDesign, ImpulseResponseOfRealBandsInEveryArrangement) {
  const Band bands[] = {
      {kBandHighPass, 2, 40.0f, 0.0f, 0.7f, 4},     {kBandLowShelf, 0, 150.0f, 5.0f, 0.7f, 2},
      {kBandPeak, 0, 400.0f, -6.0f, 2.0f, 2},       {kBandPeak, 11, 1200.0f, 8.0f, 1.0f, 2},
      {kBandNotch, 0, 3000.0f, 0.0f, 4.0f, 2},      {kBandPeak, 4, 6000.0f, 3.0f, 0.8f, 2},
      {kBandHighShelf, 2, 9000.0f, -4.0f, 0.7f, 2}, {kBandLowPass, 7, 18000.0f, 0.0f, 0.7f, 6},
  };
  for (int arrangement : {kAllSeries, kPeaksParallel, kPeaksAndShelvesParallel}) {
    auto bank = makeBank(2);
    for (int i = 0; i < 8; ++i) apply(*bank, 3 * i + 1, bands[i]);
    bank->setParallelMode(arrangement);
    bank->setMode(0);
    settle(*bank);
    Signal x(2, std::vector<double>(32768, 0.0));
    x[0][0] = x[1][0] = 1.0;
    run(*bank, x);
    for (double hz : {20.0, 60.0, 150.0, 400.0, 1200.0, 3000.0, 6000.0, 9000.0, 15000.0, 21000.0}) {
      std::complex<double> serial = 1.0, sum = 1.0, measured = 0.0;
      for (int b = 0; b < 32; ++b) {
        EQ& f = *bank->getFilter(b, 1);
        if (f.isParallel()) {
          sum += response(f, hz) - 1.0;
        } else {
          serial *= response(f, hz);
        }
      }
      const double w = -2.0 * std::numbers::pi * hz / 48000.0;
      for (size_t n = 0; n < x[1].size(); ++n)
        measured += x[1][n] * std::polar(1.0, w * static_cast<double>(n));
      EXPECT_LT(std::abs(measured - serial * sum), 1e-9)
          << "arrangement " << arrangement << " at " << hz << " Hz";
      EXPECT_NEAR(bank->getDigitalMagnitude(static_cast<float>(hz), 1), std::abs(measured),
                  2e-6 * std::abs(measured) + 1e-9)
          << "arrangement " << arrangement << " at " << hz << " Hz";
      EXPECT_TRUE(bitEqual(x[0], x[1]));
    }
  }
}

// Settings no band parameter produces still give finite output and leave the other bands working.
TEST(EQBankDesign, HostileSettingsNeverBreakTheOutput) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Band hostile[] = {
      {kBandPeak, 0, nan, 6.0f, 1.0f, 2},         {kBandPeak, 0, 1000.0f, inf, 1.0f, 2},
      {kBandPeak, 0, 1000.0f, 6.0f, -1.0f, 2},    {kBandLowPass, 2, 1e9f, 0.0f, 0.7f, 100},
      {kBandHighPass, 99, 0.0f, 0.0f, 0.0f, -3},  {99, 0, 1000.0f, 6.0f, 1.0f, 2},
      {kBandLowShelf, 40, -5.0f, 300.0f, nan, 2},
  };
  auto bank = makeBank(3);
  for (int i = 0; i < 7; ++i) apply(*bank, i, hostile[i]);
  apply(*bank, 20, {kBandPeak, 0, 2000.0f, 6.0f, 1.0f, 2});
  bank->setParallelMode(kPeaksAndShelvesParallel);
  bank->setMode(0);
  Signal x = randomSignal(3, 8192, 9);
  run(*bank, x);
  for (const auto& ch : x) {
    for (double v : ch) ASSERT_TRUE(std::isfinite(v));
  }
  EXPECT_TRUE(std::isfinite(bank->getDigitalMagnitude(1000.0f, 0)));
  EXPECT_NEAR(bank->getFilter(20, 2)->getDigitalMagnitude(2000.0), std::pow(10.0, 6.0 / 20.0), 1e-3);
}

}  // namespace
