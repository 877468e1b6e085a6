#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/EQBank.h"
#include "test_eq_bank_filter.h"

namespace {

using banktest::bitEqual;
using banktest::makeBank;
using banktest::randomSignal;
using banktest::run;
using banktest::setBand;
using banktest::settle;
using banktest::Signal;

std::complex<double> dft(const std::vector<double>& x, double hz, double fs) {
  std::complex<double> sum = 0.0;
  const double w = -2.0 * std::numbers::pi * hz / fs;
  for (size_t n = 0; n < x.size(); ++n) sum += x[n] * std::polar(1.0, w * static_cast<double>(n));
  return sum;
}

std::complex<double> filterResponse(EQ& f, double hz) {
  double re = 0.0, im = 0.0;
  f.getDigitalResponse(hz, &re, &im);
  return {re, im};
}

// What the processed structure must answer on one channel: the serial bands multiply, and multiply
// 1 + Σ(H − 1) of the parallel ones.
std::complex<double> structureResponse(EQBank& bank, int channel, double hz) {
  std::complex<double> serial = 1.0, sum = 1.0;
  for (int b = 0; b < 32; ++b) {
    EQ& f = *bank.getFilter(b, channel);
    const std::complex<double> h = filterResponse(f, hz);
    if (f.isParallel()) {
      sum += h - 1.0;
    } else {
      serial *= h;
    }
  }
  return serial * sum;
}

// ---------------------------------------------------------------------------------------------------

TEST(EQBankGrid, FiltersChannelsLinkAndLatency) {
  auto bank = makeBank(2);
  EXPECT_EQ(bank->getFilter(32, 0), nullptr);
  EXPECT_EQ(bank->getFilter(-1, 0), nullptr);
  EXPECT_EQ(bank->getFilter(0, 2), nullptr);
  ASSERT_NE(bank->getFilter(31, 1), nullptr);

  // The same count keeps every filter and its settings; a new count starts again from the defaults.
  bank->setBandGain(5.0f, 3, -1);
  EQ* kept = bank->getFilter(3, 1);
  bank->setChannels(2);
  EXPECT_EQ(bank->getFilter(3, 1), kept);
  EXPECT_EQ(bank->getFilter(3, 1)->getGain(), 5.0f);
  bank->setChannels(6);
  ASSERT_NE(bank->getFilter(3, 5), nullptr);
  EXPECT_EQ(bank->getFilter(3, 1)->getGain(), 0.0f);
  bank->setChannels(12);
  EXPECT_EQ(bank->getChannels(), 8);

  struct LinkCase {
    int channels;
    bool linked;
  };
  for (LinkCase c : {LinkCase{1, false}, LinkCase{2, true}, LinkCase{6, false}}) {
    bank->setChannels(c.channels);
    bank->setLinked(true);
    EXPECT_EQ(bank->isLinked(), c.linked) << c.channels << " channels";
  }

  const int latency[] = {0, 0, 0, 0, 4096, 4096, 4096};
  for (int mode = 0; mode <= 6; ++mode) {
    bank->setMode(mode);
    EXPECT_EQ(bank->getLatency(), latency[mode]) << "mode " << mode;
  }
  bank->setImpulseLength(65536);
  EXPECT_EQ(bank->getMode(), -1);
  bank->setMode(5);
  EXPECT_EQ(bank->getLatency(), 32768);
  bank->setImpulseLength(3000);  // not a power of two: refused
  EXPECT_EQ(bank->getImpulseLength(), 65536);
  bank->setMode(0);
  EXPECT_EQ(bank->getImpulse(0), nullptr);
  bank->setMode(1);
  EXPECT_NE(bank->getImpulse(0), nullptr);
}

TEST(EQBankGrid, ChannelMasksSelectFiltersAndBadBandsAreIgnored) {
  auto bank = makeBank(4);
  bank->setBandGain(3.0f, 7, 0b0101);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(bank->getFilter(7, c)->getGain(), (c % 2 == 0) ? 3.0f : 0.0f) << c;
  bank->setBandGain(4.0f, 7, -1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(bank->getFilter(7, c)->getGain(), 4.0f);
  bank->setBandGain(9.0f, 32, -1);
  bank->setBandGain(9.0f, -1, -1);
  for (int b = 0; b < 32; ++b) EXPECT_NE(bank->getFilter(b, 0)->getGain(), 9.0f);
}

TEST(EQBankDesign, OnlyForcedUpdatesOfChangedBandsDesign) {
  auto bank = makeBank(2);
  for (int b = 0; b < 4; ++b) setBand(*bank, b, kBandPeak, 200.0f * (b + 1), 3.0f, 1.0f);
  banktest::designs = 0;
  bank->setMode(0);
  EXPECT_EQ(banktest::designs, 4) << "one design per band, copied to the second channel";

  bank->setMode(0);
  EXPECT_EQ(banktest::designs, 4) << "nothing changed";
  bank->setBandGain(3.0f, 1, -1);
  bank->setMode(0);
  EXPECT_EQ(banktest::designs, 4) << "the same value again is no change";

  bank->setBandGain(-2.0f, 2, -1);
  bank->update(false);
  EXPECT_EQ(banktest::designs, 4) << "an unforced update never designs";
  bank->setMode(0);
  EXPECT_EQ(banktest::designs, 5) << "only the band that changed";

  // The copy on the second channel is the first channel's design, and the views see it.
  BiquadSection a[4], b[4];
  ASSERT_EQ(bank->getFilter(2, 0)->getCoefficients(a), bank->getFilter(2, 1)->getCoefficients(b));
  EXPECT_EQ(std::memcmp(&a[0], &b[0], sizeof a[0]), 0);
}

TEST(EQBankDesign, BandBypassedOnFirstChannelTakesItsDesignFromTheNextActiveOne) {
  auto bank = makeBank(3);
  setBand(*bank, 0, kBandPeak, 1000.0f, 6.0f, 2.0f);
  bank->setBandBypass(1, 0, 0b001);
  bank->setMode(0);
  EXPECT_NE(bank->getFilter(0, 0)->isFlat(), 0);
  EXPECT_EQ(bank->getFilter(0, 1)->isFlat(), 0);
  EXPECT_NEAR(bank->getFilter(0, 1)->getDigitalMagnitude(1000.0), std::pow(10.0, 6.0 / 20.0), 1e-9);
  EXPECT_NEAR(bank->getFilter(0, 2)->getDigitalMagnitude(1000.0), std::pow(10.0, 6.0 / 20.0), 1e-9);
  EXPECT_NEAR(bank->getFilter(0, 0)->getDigitalMagnitude(1000.0), 1.0, 1e-15);
}

// ---------------------------------------------------------------------------------------------------
// Processing against the response the structure must have.

struct ArrangementCase {
  const char* name;
  int arrangement;
  int channels;
};

class EQBankResponse : public ::testing::TestWithParam<ArrangementCase> {};

TEST_P(EQBankResponse, ImpulseMatchesTheStructureAndTheBanksOwnAnswers) {
  const ArrangementCase p = GetParam();
  const double fs = 48000.0;
  auto bank = makeBank(p.channels, static_cast<float>(fs));
  setBand(*bank, 0, kBandPeak, 120.0f, 6.0f, 0.8f);
  setBand(*bank, 3, kBandPeak, 1000.0f, -9.0f, 2.0f, 11);  // two sections
  setBand(*bank, 5, kBandLowShelf, 300.0f, 4.0f, 0.7f);
  setBand(*bank, 9, kBandPeak, 5000.0f, 5.0f, 1.5f);
  setBand(*bank, 12, kBandLowPass, 15000.0f, 0.0f, 0.7f, 0, 6);  // three sections, always serial
  setBand(*bank, 20, kBandHighShelf, 9000.0f, -3.0f, 0.7f);
  bank->setParallelMode(p.arrangement);
  bank->setMode(0);
  settle(*bank);

  const int n = 16384;
  Signal x(p.channels, std::vector<double>(n, 0.0));
  for (auto& ch : x) ch[0] = 1.0;
  run(*bank, x);
  for (int c = 0; c < p.channels; ++c) {
    for (double hz : {30.0, 120.0, 700.0, 1000.0, 1500.0, 4000.0, 9000.0, 16000.0, 22000.0}) {
      const std::complex<double> expected = structureResponse(*bank, c, hz);
      const std::complex<double> measured = dft(x[c], hz, fs);
      EXPECT_NEAR(std::abs(measured - expected), 0.0, 1e-9) << "channel " << c << " at " << hz << " Hz";
      EXPECT_NEAR(bank->getDigitalMagnitude(static_cast<float>(hz), c), std::abs(measured),
                  2e-6 * std::abs(measured))
          << "channel " << c << " at " << hz << " Hz";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Arrangements, EQBankResponse,
                         ::testing::Values(ArrangementCase{"SerialStereo", kAllSeries, 2},
                                           ArrangementCase{"PeaksMono", kPeaksParallel, 1},
                                           ArrangementCase{"PeaksStereo", kPeaksParallel, 2},
                                           ArrangementCase{"ShelvesSixChannels", kPeaksAndShelvesParallel, 6},
                                           ArrangementCase{"ShelvesEightChannels", kPeaksAndShelvesParallel,
                                                           8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EQBankParallel, MembershipFollowsTypeAndBypass) {
  auto bank = makeBank(2);
  setBand(*bank, 0, kBandPeak, 1000.0f, 6.0f, 1.0f);
  setBand(*bank, 1, kBandLowShelf, 100.0f, 6.0f, 1.0f);
  setBand(*bank, 2, kBandHighShelf, 8000.0f, 6.0f, 1.0f);
  setBand(*bank, 3, kBandNotch, 3000.0f, 0.0f, 4.0f);
  setBand(*bank, 4, kBandLowPass, 15000.0f, 0.0f, 0.7f);
  setBand(*bank, 5, kBandPeak, 1000.0f, 6.0f, 1.0f);
  bank->setBandBypass(1, 5, -1);
  struct Case {
    int arrangement;
    bool expected[6];
  };
  for (const Case& c : {Case{kAllSeries, {false, false, false, false, false, false}},
                        Case{kPeaksParallel, {true, false, false, false, false, false}},
                        Case{kPeaksAndShelvesParallel, {true, true, true, false, false, false}}}) {
    bank->setParallelMode(c.arrangement);
    bank->setMode(0);
    for (int b = 0; b < 6; ++b) {
      EXPECT_EQ(bank->getFilter(b, 1)->isParallel(), c.expected[b])
          << "arrangement " << c.arrangement << " band " << b;
    }
  }
}

// What the views are told: a bypassed band, and a band whose design came out flat, is serial in every
// arrangement, on each channel by itself; the answer follows the band's latest design.
TEST(EQBankParallel, FlatAndBypassedBandsAreSerialInEveryArrangement) {
  auto bank = makeBank(2);
  setBand(*bank, 0, kBandPeak, 1000.0f, 6.0f, 1.0f);
  setBand(*bank, 1, kBandPeak, 1000.0f, 0.0f, 1.0f);    // flat
  setBand(*bank, 2, kBandPeak, 1000.0f, 0.005f, 1.0f);  // within 0.01 dB: designed flat
  setBand(*bank, 3, kBandLowShelf, 100.0f, 6.0f, 1.0f);
  setBand(*bank, 4, kBandHighShelf, 8000.0f, 0.0f, 1.0f);  // flat
  setBand(*bank, 5, kBandPeak, 1000.0f, 6.0f, 1.0f);
  bank->setBandBypass(1, 5, -1);
  setBand(*bank, 6, kBandPeak, 2000.0f, 6.0f, 1.0f);
  bank->setBandBypass(1, 6, 0b10);  // bypassed on channel 1 only
  constexpr int kBands = 7;
  struct Case {
    int arrangement;
    bool channel0[kBands];
    bool channel1[kBands];
  };
  for (const Case& c : {Case{kAllSeries, {}, {}},
                        Case{kPeaksParallel,
                             {true, false, false, false, false, false, true},
                             {true, false, false, false, false, false, false}},
                        Case{kPeaksAndShelvesParallel,
                             {true, false, false, true, false, false, true},
                             {true, false, false, true, false, false, false}}}) {
    // As the effect's update calls them: the arrangement, then the design.
    bank->setParallelMode(c.arrangement);
    bank->setMode(kBankRecursive);
    for (int b = 0; b < kBands; ++b) {
      EXPECT_EQ(bank->getFilter(b, 0)->isParallel(), c.channel0[b]) << c.arrangement << " band " << b;
      EXPECT_EQ(bank->getFilter(b, 1)->isParallel(), c.channel1[b]) << c.arrangement << " band " << b;
    }
  }

  // A peak turned to 0 dB leaves the branch with the design that makes it flat, and rejoins when it is
  // turned up again.
  bank->setParallelMode(kPeaksParallel);
  for (float gain : {0.0f, 3.0f, 0.0f}) {
    bank->setBandGain(gain, 0, -1);
    bank->setParallelMode(kPeaksParallel);
    bank->setMode(kBankRecursive);
    EXPECT_EQ(bank->getFilter(0, 0)->isParallel(), gain != 0.0f) << gain;
    EXPECT_EQ(bank->getFilter(0, 1)->isParallel(), gain != 0.0f) << gain;
  }

  // The impulse-response modes design no recursive filters: a flat band keeps its answer, and a band
  // turned up there counts as active (its kernel must put it in the branch), not by a flat flag that no
  // longer describes it.
  bank->setMode(kBankFirLinear);
  EXPECT_FALSE(bank->getFilter(1, 0)->isParallel());
  bank->setBandGain(6.0f, 1, -1);
  bank->setParallelMode(kPeaksParallel);
  bank->setMode(kBankFirLinear);
  EXPECT_TRUE(bank->getFilter(1, 0)->isParallel());
  EXPECT_TRUE(bank->getFilter(1, 1)->isParallel());
}

TEST(EQBankParallel, FlatBandIsTransparentAndTwoSectionBandReadsAsInSeries) {
  // A parallel band at 0 dB adds nothing: the output is the input, to the bit.
  {
    auto bank = makeBank(2);
    setBand(*bank, 4, kBandPeak, 1000.0f, 0.0f, 1.0f);
    bank->setParallelMode(kPeaksParallel);
    bank->setMode(0);
    Signal x = randomSignal(2, 8192, 1);
    x[0][5] = -0.0;
    const Signal input = x;
    run(*bank, x);
    EXPECT_TRUE(bitEqual(x[0], input[0]));
    EXPECT_TRUE(bitEqual(x[1], input[1]));
  }
  // A two-section band at +12 dB gives the same output in the parallel branch as in series.
  Signal out[2];
  const int arrangements[2] = {kAllSeries, kPeaksParallel};
  for (int i = 0; i < 2; ++i) {
    auto bank = makeBank(2);
    setBand(*bank, 4, kBandPeak, 1000.0f, 12.0f, 1.0f, 11);
    bank->setParallelMode(arrangements[i]);
    bank->setMode(0);
    settle(*bank);
    out[i] = randomSignal(2, 8192, 2);
    run(*bank, out[i]);
    EXPECT_NEAR(bank->getDigitalMagnitude(1000.0f, 0), bank->getFilter(4, 0)->getDigitalMagnitude(1000.0),
                1e-6);
  }
  for (int c = 0; c < 2; ++c) {
    double worst = 0.0;
    for (size_t t = 0; t < out[0][c].size(); ++t)
      worst = std::max(worst, std::abs(out[0][c][t] - out[1][c][t]));
    EXPECT_LT(worst, 1e-12) << "channel " << c;
  }
}

// The bank's answers describe what it outputs: two equal bells of gain g at their centre give g² in
// series and 1 + 2(g − 1) in the parallel branch, in the analogue and in the digital answer (the
// matched bell is exact at its centre).
TEST(EQBankParallel, MagnitudeAnswersFollowTheArrangement) {
  const double g = std::pow(10.0, 6.0 / 20.0);
  struct Case {
    int arrangement;
    double expected;
  };
  for (const Case& c : {Case{kAllSeries, g * g}, Case{kPeaksParallel, 1.0 + 2.0 * (g - 1.0)}}) {
    auto bank = makeBank(2);
    setBand(*bank, 2, kBandPeak, 1000.0f, 6.0f, 1.0f);
    setBand(*bank, 7, kBandPeak, 1000.0f, 6.0f, 1.0f);
    setBand(*bank, 9, kBandLowPass, 20000.0f, 0.0f, 0.7f);
    bank->setParallelMode(c.arrangement);
    bank->setMode(0);
    const double lowpass = bank->getFilter(9, 0)->getAnalogMagnitude(1000.0, false);
    const double lowpassDigital = bank->getFilter(9, 0)->getDigitalMagnitude(1000.0);
    EXPECT_NEAR(bank->getAnalogMagnitude(1000.0f, 1), c.expected * lowpass, 1e-5) << c.arrangement;
    EXPECT_NEAR(bank->getDigitalMagnitude(1000.0f, 1), c.expected * lowpassDigital, 1e-5) << c.arrangement;
    EXPECT_NEAR(bank->getAnalogDigitalRatio(1000.0f, 1), lowpass / lowpassDigital, 1e-5) << c.arrangement;
    EXPECT_NEAR(bank->getAnalogPhase(1000.0f, 1), bank->getFilter(9, 1)->getAnalogPhase(1000.0), 1e-5);
  }
}

// ---------------------------------------------------------------------------------------------------

TEST(EQBankProcess, ChannelOutsideABandsMaskStaysBitExact) {
  for (int channels : {2, 3, 8}) {
    auto bank = makeBank(channels);
    for (int b = 0; b < 8; ++b) setBand(*bank, b, kBandPeak, 100.0f * (b + 1), 4.0f, 1.0f, b == 2 ? 11 : 0);
    // Channel 1 is outside every band's mask.
    for (int b = 0; b < 8; ++b) bank->setBandBypass(1, b, 0b10);
    bank->setParallelMode(kPeaksParallel);
    bank->setBandType(kBandLowShelf, 6, -1);  // serial next to the parallel ones
    bank->setMode(0);
    Signal x = randomSignal(channels, 5000, 3);
    x[1][17] = -0.0;
    x[1][18] = std::numeric_limits<double>::denorm_min();
    x[1][19] = std::numeric_limits<double>::infinity();
    const Signal input = x;
    run(*bank, x, 1000);
    EXPECT_TRUE(bitEqual(x[1], input[1])) << channels << " channels";
    EXPECT_FALSE(bitEqual(x[0], input[0]));
  }
}

TEST(EQBankProcess, EmptyBlocksNullBuffersAndLongBlocks) {
  auto bank = makeBank(2);
  setBand(*bank, 0, kBandPeak, 1000.0f, 6.0f, 1.0f);
  bank->setMode(0);
  Signal x = randomSignal(2, 3000, 4);
  const Signal input = x;
  double* p[2] = {x[0].data(), x[1].data()};
  bank->process(p, 0, 2);
  bank->process(nullptr, 512, 2);
  EXPECT_TRUE(bitEqual(x[0], input[0]));

  // A block longer than the scratch is processed in pieces with the same result.
  auto reference = makeBank(2);
  setBand(*reference, 0, kBandPeak, 1000.0f, 6.0f, 1.0f);
  reference->setMode(0);
  Signal y = input;
  bank->process(p, 3000, 2);
  run(*reference, y, 1000);
  EXPECT_TRUE(bitEqual(x[0], y[0]));
  EXPECT_TRUE(bitEqual(x[1], y[1]));

  // A channel without a buffer keeps its filters' state: after a skipped block it continues as a bank
  // that never saw that block.
  auto skipped = makeBank(2);
  auto fresh = makeBank(2);
  for (EQBank* b : {skipped.get(), fresh.get()}) {
    setBand(*b, 0, kBandPeak, 1000.0f, 6.0f, 1.0f);
    b->setMode(0);
  }
  Signal first = randomSignal(2, 1024, 5), second = randomSignal(2, 1024, 6);
  double* only[2] = {first[0].data(), nullptr};
  skipped->process(only, 1024, 2);
  Signal a = second, b = second;
  run(*skipped, a);
  run(*fresh, b);
  EXPECT_TRUE(bitEqual(a[1], b[1]));
  EXPECT_FALSE(bitEqual(a[0], b[0]));
}

// A new sample rate clears every history (no tail of the old signal), and the impulse-response modes
// do not run the recursive stage.
TEST(EQBankProcess, SampleRateClearsHistoriesAndImpulseModesSkipTheCascades) {
  auto bank = makeBank(2);
  setBand(*bank, 0, kBandPeak, 100.0f, 12.0f, 8.0f);
  bank->setMode(0);
  Signal x = randomSignal(2, 2048, 7);
  run(*bank, x);
  bank->setSampleRate(48000.0f);
  Signal silence(2, std::vector<double>(1024, 0.0));
  run(*bank, silence);
  for (double v : silence[0]) ASSERT_EQ(v, 0.0);

  // The output of an impulse-response mode is the input convolved with the kernel alone.
  bank->setMode(kBankFirLinear);
  Signal y = randomSignal(2, 2048, 8);
  const Signal input = y;
  run(*bank, y);
  const double* h = bank->getImpulse(0);
  const int length = bank->getImpulseLength();
  for (int n = 0; n < 2048; n += 31) {
    double expected = 0.0;
    for (int k = 0; k <= n && k < length; ++k) expected += h[k] * input[0][n - k];
    ASSERT_NEAR(y[0][n], expected, 1e-9) << n;
  }
  bank->setMode(0);
  run(*bank, y);
  EXPECT_FALSE(bitEqual(y[0], input[0]));
}

// Changing a band's section count fades the dropped sections and starts new ones from unity: the
// output moves smoothly between the two responses.
TEST(EQBankProcess, SectionCountChangesDoNotClick) {
  const double fs = 48000.0, hz = 3000.0;
  auto bank = makeBank(1, static_cast<float>(fs));
  setBand(*bank, 0, kBandLowPass, 4000.0f, 0.0f, 0.7f, 0, 8);
  bank->setMode(0);
  const int block = 512, blocks = 40;
  std::vector<double> y;
  double phase = 0.0;
  for (int k = 0; k < blocks; ++k) {
    if (k == 10) bank->setBandOrder(2, 0, -1), bank->setMode(0);
    if (k == 20) bank->setBandOrder(8, 0, -1), bank->setMode(0);
    if (k == 30) bank->setBandOrder(4, 0, -1), bank->setMode(0);
    Signal x(1, std::vector<double>(block));
    for (double& v : x[0]) {
      v = std::sin(phase);
      phase += 2.0 * std::numbers::pi * hz / fs;
    }
    run(*bank, x, block);
    y.insert(y.end(), x[0].begin(), x[0].end());
  }
  // Between two settled responses the output may move per sample no more than the larger of the two
  // does; a click is a step far beyond that.
  double steady = 0.0;
  for (int k : {10, 20, 30, 40}) {
    for (int t = k * block - 600; t < k * block; ++t) steady = std::max(steady, std::abs(y[t] - y[t - 1]));
  }
  double worst = 0.0;
  for (size_t t = 2 * block; t < y.size(); ++t) worst = std::max(worst, std::abs(y[t] - y[t - 1]));
  EXPECT_LT(worst, 1.05 * steady);
}

// Every vector width the CPU offers gives the one-lane results to the bit: settled and ramping bands,
// lanes that skip a band, both branches, long and very short blocks.
TEST(EQBankProcess, VectorPathsEqualTheScalarReference) {
  const BankIsa available = bankIsaAvailable();
  for (int channels : {1, 2, 3, 4, 5, 8}) {
    for (int arrangement : {kAllSeries, kPeaksAndShelvesParallel}) {
      Signal reference;
      for (int isa = 0; isa <= static_cast<int>(available); ++isa) {
        setBankIsaLimit(static_cast<BankIsa>(isa));
        auto bank = makeBank(channels);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        const int types[] = {kBandPeak, kBandLowShelf, kBandLowPass, kBandHighShelf, kBandPeak};
        for (int b = 0; b < 20; ++b) {
          setBand(*bank, b, types[b % 5], 40.0f * std::pow(400.0f, u(rng)), 12.0f * u(rng) - 6.0f,
                  0.5f + 3.0f * u(rng), b % 7 == 0 ? 11 : 0, 2 * (1 + b % 4));
          if (channels > 1 && b % 3 == 0) bank->setBandBypass(1, b, 1 << (b % channels));
        }
        bank->setParallelMode(arrangement);
        bank->setMode(0);
        Signal x = randomSignal(channels, 6000, 12);
        run(*bank, x, 700);
        // A new design mid-stream: ramps while other bands are settled.
        bank->setBandGain(9.0f, 4, -1);
        bank->setBandOrder(8, 2, -1);
        bank->setMode(0);
        Signal more = randomSignal(channels, 3000, 13);
        run(*bank, more, 256);
        for (int c = 0; c < channels; ++c) x[c].insert(x[c].end(), more[c].begin(), more[c].end());
        // Blocks shorter than the kernels' wavefronts are deep, ramping and settled.
        bank->setBandGain(-5.0f, 9, -1);
        bank->setMode(0);
        Signal tail = randomSignal(channels, 1500, 14);
        run(*bank, tail, 7);
        for (int c = 0; c < channels; ++c) x[c].insert(x[c].end(), tail[c].begin(), tail[c].end());
        if (isa == 0) {
          reference = x;
          continue;
        }
        for (int c = 0; c < channels; ++c) {
          EXPECT_TRUE(bitEqual(x[c], reference[c]))
              << "instruction set " << isa << ", " << channels << " channels, arrangement " << arrangement
              << ", channel " << c;
        }
      }
      setBankIsaLimit(available);
    }
  }
}

}  // namespace
