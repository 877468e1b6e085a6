// The filter update: parameter values to band settings, channel gains, modes and the redesign throttle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/EQ.h"
#include "test_plug_support.h"

using plugtest::PlugTest;
using plugtest::ScopedSetting;

namespace {

// Fills every parameter with its definition's value in units, not the normalised 0 to 1 one,
// because computeDspSettings takes units. A test then overwrites just the parameters it is about.
ParameterValues defaults() {
  ParameterValues v;
  for (int i = 0; i < kNumParams; ++i) v[static_cast<std::size_t>(i)] = ParameterDefinitions[i].value;
  return v;
}

// Returns a writable reference so that a test can assign straight through it. The cast turns a
// negative index into a huge one, so the index must be a real parameter number.
float& at(ParameterValues& v, int index) { return v[static_cast<std::size_t>(index)]; }

}  // namespace

// While a band is listened to, its filter is swapped for one that passes the region the band works
// on: a high-pass is heard through a low-pass, which plays what the band removes, and a low shelf
// through a low-pass, which plays what it lifts. Types 0 and 7 lie just outside the valid 1 to 6
// and give a flat filter either way.
TEST(PlugDspMapping, BandTypes) {
  const struct {
    int type;
    int normal, listening;
  } cases[] = {
      {1, kBandPeak, kBandBandPass},      {2, kBandHighPass, kBandLowPass}, {3, kBandLowShelf, kBandLowPass},
      {4, kBandHighShelf, kBandHighPass}, {5, kBandLowPass, kBandHighPass}, {6, kBandNotch, kBandBandPass},
      {0, kBandFlat, kBandFlat},          {7, kBandFlat, kBandFlat},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapBandType(c.type, false), c.normal) << c.type;
    EXPECT_EQ(mapBandType(c.type, true), c.listening) << c.type;
  }
}

TEST(PlugDspMapping, GroupsSelectChannelsMostSignificantBitFirst) {
  // Entry k is the channel mask of group k + 1, with bit 0 for channel 1. Here each group drives
  // its own channel, so the expected masks can be read directly as group numbers.
  const GroupMasks single{1, 2, 4, 8, 16, 32, 64, 128};
  const GroupMasks routed{3, 1, 12, 0, 0, 0, 0, 0};  // group 1 both fronts, group 3 the surrounds
  // Group 1 is bit 128 of the parameter and group 8 is bit 1, the reverse of the channel masks.
  // For 160 with 6 outputs, 128 + 32 picks groups 1 and 3, whose masks 1 and 4 join to 5. With the
  // routed table, 96 is groups 2 and 3, so 1 | 12 = 13.
  const struct {
    int groups, outputs;
    const GroupMasks* masks;
    int mask;
  } cases[] = {
      {255, 2, &single, 3}, {128, 2, &single, 1},   {64, 2, &single, 2},
      {192, 2, &single, 3}, {32, 2, &single, 0},  // group 3 is not among the first two
      {255, 1, &single, 1}, {255, 8, &single, 255}, {1, 8, &single, 128},
      {160, 6, &single, 5}, {128, 4, &routed, 3},   {32, 4, &routed, 12},
      {96, 4, &routed, 13}, {0, 2, &single, 0},     {4, 2, &single, 0},  // group 6 is not among the first two
      {16, 4, &single, 8},  {32, 5, &single, 4},    {64, 6, &single, 2},  // a value of 2^outputs is one group
      {128, 7, &single, 1}, {256, 8, &single, 255},  // only full scale past the group bits is all of them
  };
  for (const auto& c : cases)
    EXPECT_EQ(channelMaskOfGroups(c.groups, c.outputs, *c.masks), c.mask) << c.groups << " " << c.outputs;
}

TEST(PlugDspMapping, OrdersClampsAndPairs) {
  const struct {
    int type;
    float slope;
    // High-pass (2) and low-pass (5) get one order per 6 dB of slope, so 18 gives 3 and 48 gives
    // 8. The other types here stay at order 2 whatever the slope says: a peak at 48 is still 2.
    int order;
  } orders[] = {{2, 6, 1}, {2, 18, 3}, {5, 48, 8}, {5, 42, 7}, {1, 48, 2}, {3, 6, 2}, {6, 24, 2}};
  for (const auto& c : orders) EXPECT_EQ(orderOfSlope(c.type, c.slope), c.order) << c.type << " " << c.slope;

  EXPECT_FLOAT_EQ(clampBandFrequency(40000.0), 22000.0f);
  EXPECT_FLOAT_EQ(clampBandFrequency(5.0), 10.0f);
  EXPECT_FLOAT_EQ(clampBandFrequency(1234.5), 1234.5f);
  // NaN compares false with everything, so a clamp written carelessly could hand it on to the
  // filter design. It has to come out as the lower limit.
  EXPECT_FLOAT_EQ(clampBandFrequency(std::numeric_limits<double>::quiet_NaN()), 10.0f);

  // The order of the low four bits is mirrored: 1 (0001) becomes 8 (1000), 2 becomes 4, and 9
  // (1001) mirrors onto itself. Higher bits are dropped, so 16 gives 0 and -1, with all its bits
  // set, gives 15.
  const struct {
    int in, out;
  } pairs[] = {{1, 8}, {8, 1}, {16, 0}, {2, 4}, {4, 2}, {15, 15}, {0, 0}, {9, 9}, {-1, 15}};
  for (const auto& c : pairs) {
    EXPECT_EQ(reversePairBits(c.in), c.out) << c.in;
    // Mirroring twice restores the input, but only its low four bits, hence the mask on the
    // expected side.
    EXPECT_EQ(reversePairBits(reversePairBits(c.in)), c.in & 15) << c.in;
  }
}

TEST(PlugDspMapping, ClockStepsDoNotOverflow) {
  // The step number is milliseconds times rate over 1000, rounded down. At 40 steps a second, 1024
  // ms is 40.96 and stays in step 40, while 1025 ms is exactly 41.
  EXPECT_EQ(clockStep(40, 1000), 40);
  EXPECT_EQ(clockStep(40, 1024), 40);
  EXPECT_EQ(clockStep(40, 1025), 41);
  EXPECT_EQ(clockStep(10, 99), 0);
  // A clock running for years, and one near the end of its range.
  EXPECT_EQ(clockStep(40, 4'000'000'000'000ull), 160'000'000'000ll);
  // Multiplying the full 64-bit time by 40 first would wrap around. The expected value therefore
  // splits it into whole seconds, which are scaled on their own, and a remainder below 1000, whose
  // product is small.
  EXPECT_EQ(clockStep(40, 0xFFFF'FFFF'FFFF'FFFFull),
            static_cast<std::int64_t>(0xFFFF'FFFF'FFFF'FFFFull / 1000 * 40 +
                                      (0xFFFF'FFFF'FFFF'FFFFull % 1000) * 40 / 1000));
}

TEST(PlugDspMapping, BandSettingsFromValues) {
  struct Case {
    const char* what;
    int type;
    // The band gain is a fraction of the scale, so 0.5 at scale 18 is 9 dB, and a negative scale
    // flips it: 0.1 times -18 is -1.8. The shift is a percentage applied to the frequency before
    // the clamp: 20000 at 200 % is 40000 and ends at 22000, and 10 at 50 % is 5 and ends at 10.
    float gain, frequency, slope, scale, shift;
    // A further factor on the frequency, multiplied with the shift: 1000 at 150 % and 0.5 is 750.
    double midi;
    // Expected.
    int bankType;
    float bankGain, bankFrequency;
    int order;
  };
  const Case cases[] = {
      {"peak scaled", 1, 0.5f, 1000, 18, 18, 100, 1.0, kBandPeak, 9.0f, 1000, 2},
      {"high-pass has no gain", 2, 0.5f, 100, 24, 18, 100, 1.0, kBandHighPass, 0.0f, 100, 4},
      {"low-pass order from slope", 5, -1.0f, 5000, 48, 18, 100, 1.0, kBandLowPass, 0.0f, 5000, 8},
      {"shift clamps at the top", 4, 1.0f, 20000, 18, 36, 200, 1.0, kBandHighShelf, 36.0f, 22000, 2},
      {"shift keeps the bottom", 3, -0.25f, 10, 18, 12, 50, 1.0, kBandLowShelf, -3.0f, 10, 2},
      {"midi doubles", 6, 0.0f, 440, 18, 18, 100, 2.0, kBandNotch, 0.0f, 880, 2},
      {"shift and midi multiply", 1, 0.1f, 1000, 18, -18, 150, 0.5, kBandPeak, -1.8f, 750, 2},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh defaults, so nothing set by one case leaks into the next.
    ParameterValues v = defaults();
    at(v, kScale) = c.scale;
    at(v, kFShift) = c.shift;
    at(v, bandParam(3, kBandState)) = 2;
    at(v, bandParam(3, kBandType)) = float(c.type);
    // The parameter counts subtypes from 1 and the bank from 0, so 4 is expected back as 3.
    at(v, bandParam(3, kBandSubtype)) = 4;
    at(v, bandParam(3, kBandGain)) = c.gain;
    at(v, bandParam(3, kBandFrequency)) = c.frequency;
    at(v, bandParam(3, kBandQ)) = 2.5f;
    at(v, bandParam(3, kBandShift)) = -40;
    at(v, bandParam(3, kBandSlope)) = c.slope;
    // Phase is held in percent and handed to the bank as a fraction: 50 becomes 0.5.
    at(v, bandParam(3, kBandPhase)) = 50;
    DspContext context;
    context.midiFactor = c.midi;
    const BandSettings b = computeDspSettings(v, context).bands[3];
    EXPECT_EQ(b.type, c.bankType) << c.what;
    EXPECT_NEAR(b.gain, c.bankGain, 1e-5f) << c.what;
    // The tolerance is relative, because a fixed one would be too loose at 10 Hz or too tight at
    // 22 kHz for a float.
    EXPECT_NEAR(b.frequency, c.bankFrequency, c.bankFrequency * 1e-6f) << c.what;
    EXPECT_EQ(b.order, c.order) << c.what;
    EXPECT_EQ(b.subtype, 3) << c.what;
    EXPECT_FLOAT_EQ(b.q, 2.5f) << c.what;
    EXPECT_FLOAT_EQ(b.shift, -40.0f) << c.what;
    EXPECT_FLOAT_EQ(b.phase, 0.5f) << c.what;
    EXPECT_FALSE(b.bypass) << c.what;
    // The groups and the output count are left at their defaults, which select both channels: bits
    // 1 and 2 make 3.
    EXPECT_EQ(b.channelMask, 3) << c.what;
  }
}

TEST(PlugDspMapping, StatesListeningAndAutoListenChoices) {
  ParameterValues v = defaults();
  // State 2 is the only one of the three that lets a band play; 1 and 0 both end up as bypass in
  // the settings.
  at(v, bandParam(0, kBandState)) = 2;
  at(v, bandParam(1, kBandState)) = 1;
  at(v, bandParam(2, kBandState)) = 0;
  at(v, bandParam(1, kBandGain)) = 0.5f;
  at(v, bandParam(1, kBandGroups)) = 64;  // channel 2 only
  DspContext context;
  DspSettings s = computeDspSettings(v, context);
  EXPECT_FALSE(s.bands[0].bypass);
  EXPECT_TRUE(s.bands[1].bypass);
  EXPECT_TRUE(s.bands[2].bypass);
  EXPECT_EQ(s.listenMask, 0);

  // Listening to band 1 (bypassed by its state): it alone plays, the others go flat.
  context.listenBand = 1;
  // Choice 0 keeps the band's own value: gain 0.5 at the default scale of 18 is 9 dB, and Q stays
  // 0.707. Gain choice 1 forces 12 dB and choice 2 forces 0 dB, while Q choice 1 forces 12. The
  // two choices work independently of each other.
  const struct {
    int gainChoice, qChoice;
    float gain, q;
  } choices[] = {{0, 0, 9.0f, 0.707f}, {1, 0, 12.0f, 0.707f}, {2, 1, 0.0f, 12.0f}};
  for (const auto& c : choices) {
    context.autoListenGain = c.gainChoice;
    context.autoListenQ = c.qChoice;
    s = computeDspSettings(v, context);
    // Listening overrides the band's own state, which is still 1 here.
    EXPECT_FALSE(s.bands[1].bypass);
    EXPECT_EQ(s.bands[1].type, kBandBandPass);
    EXPECT_FLOAT_EQ(s.bands[1].gain, c.gain) << c.gainChoice;
    EXPECT_FLOAT_EQ(s.bands[1].q, c.q) << c.qChoice;
    EXPECT_TRUE(s.bands[0].bypass);
    EXPECT_EQ(s.bands[0].type, kBandFlat);
    EXPECT_FLOAT_EQ(s.bands[0].q, 0.707f);  // the others keep their own
    // The mask holds the channels the listened band reaches. Its groups value 64 is group 2, so
    // just bit 1 is set, giving 2; without listening it was 0.
    EXPECT_EQ(s.listenMask, 2);
  }
}

TEST(PlugDspMapping, ChannelGains) {
  struct Case {
    const char* what;
    bool muteMode;
    int listenBand;
    float master;
    // Level, phase and master gain multiply, so level 2 with inverted phase is -2, and 20 dB on
    // the master makes it -20. A solo silences other channels in mute mode alone. When listening
    // in mute mode all three are silent for different reasons: channel 1 is not soloed, channel 2
    // is outside the band and channel 3 is muted.
    double expected[3];
  };
  // Channel 1 level 2 and inverted, channel 2 soloed, channel 3 muted; band 0 acts on channel 1 only.
  const Case cases[] = {
      {"select", false, -1, 0, {-2.0, 1.0, 0.0}},
      {"mute mode mutes the unsoloed", true, -1, 0, {0.0, 1.0, 0.0}},
      {"master gain", false, -1, 20, {-20.0, 10.0, 0.0}},
      {"listening in mute mode keeps the band's channels", true, 0, 0, {0.0, 0.0, 0.0}},
      {"listening in select mode mutes nothing", false, 0, 0, {-2.0, 1.0, 0.0}},
  };
  for (const Case& c : cases) {
    ParameterValues v = defaults();
    at(v, kGain) = c.master;
    at(v, channelParam(0, kChannelLevel)) = 2;
    at(v, channelParam(0, kChannelPhase)) = 1;
    at(v, channelParam(1, kChannelSolo)) = 1;
    at(v, channelParam(2, kChannelMute)) = 1;
    at(v, bandParam(0, kBandGroups)) = 128;
    DspContext context;
    context.numOutputs = 3;
    context.muteMode = c.muteMode;
    context.listenBand = c.listenBand;
    const DspSettings s = computeDspSettings(v, context);
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(s.channelGains[ch], c.expected[ch], 1e-9) << c.what << " " << ch;
    // The solo mask reports channel 2 in every case, even in select mode where the solo changes no
    // gain.
    EXPECT_EQ(s.soloMask, 2) << c.what;
  }
}

TEST(PlugDspMapping, ModesAndLinking) {
  struct Case {
    // With mode 0, any non-zero dPlus switches bank mode 0 to 1 and sets the compensation length
    // to 8 shifted left by it: 1 gives 16, 3 gives 64 and 6 gives 512. With mode 1, irPhase picks
    // the bank mode instead. The impulse length is 1024 shifted left by irLength, so 3 gives 8192,
    // and padding is 1 shifted left by irPad, so 3 gives 8.
    float mode, dPlus, irPhase, irLength, irPad;
    int bankMode, rate, compensation, impulse, padding;
    bool fir;
  };
  const Case cases[] = {
      {0, 0, 4, 3, 0, 0, 40, 64, 8192, 1, false},  {0, 3, 4, 3, 0, 1, 40, 64, 8192, 1, false},
      {0, 6, 4, 3, 0, 1, 40, 512, 8192, 1, false}, {0, 1, 4, 3, 0, 1, 40, 16, 8192, 1, false},
      {1, 0, 0, 3, 0, 5, 20, 64, 8192, 1, true},   {1, 0, 1, 0, 1, 2, 20, 64, 1024, 2, true},
      {1, 0, 2, 8, 3, 3, 20, 64, 262144, 8, true}, {1, 0, 3, 3, 0, 4, 20, 64, 8192, 1, true},
      {1, 0, 4, 3, 0, 6, 20, 64, 8192, 1, true},   {1, 0, 7, 3, 0, 6, 20, 64, 8192, 1, true},
  };
  for (const Case& c : cases) {
    ParameterValues v = defaults();
    at(v, kMode) = c.mode;
    at(v, kDPlusLen) = c.dPlus;
    at(v, kIRPhase) = c.irPhase;
    at(v, kIRLength) = c.irLength;
    at(v, kIRPad) = c.irPad;
    at(v, kIRWindow) = 7;
    at(v, kIRWindowParam) = 0.25f;
    at(v, kParallel) = 2;
    DspContext context;
    const DspSettings s = computeDspSettings(v, context);
    EXPECT_EQ(s.mode, c.bankMode) << c.mode << " " << c.dPlus << " " << c.irPhase;
    EXPECT_EQ(s.rate, c.rate);
    EXPECT_EQ(s.impulseResponse, c.fir);
    EXPECT_EQ(s.compensationLength, c.compensation);
    EXPECT_EQ(s.impulseLength, c.impulse);
    EXPECT_EQ(s.padding, c.padding);
    EXPECT_EQ(s.parallel, 2);
    // The window settings are compared for impulse response modes alone; the recursive cases make
    // no promise about them.
    if (c.fir) {
      EXPECT_EQ(s.windowType, 7);
      EXPECT_FLOAT_EQ(s.windowParameter, 0.25f);
    }
  }

  // Two channels are linked unless an active band reaches only one of them.
  const struct {
    int outputs, state, groups;
    bool linked;
  } links[] = {{2, 2, 255, true},  {2, 2, 128, false}, {2, 1, 128, true}, {2, 2, 192, true},
               {2, 2, 191, false}, {1, 2, 255, false}, {3, 2, 255, false}};
  for (const auto& c : links) {
    ParameterValues v = defaults();
    // All other bands are active with their default groups, which reach both channels, so a lost
    // link can come from band 9 alone.
    for (int b = 0; b < kMaxBands; ++b) at(v, bandParam(b, kBandState)) = 2;
    at(v, bandParam(9, kBandState)) = float(c.state);
    at(v, bandParam(9, kBandGroups)) = float(c.groups);
    DspContext context;
    context.numOutputs = c.outputs;
    EXPECT_EQ(computeDspSettings(v, context).linked, c.linked)
        << c.outputs << " " << c.state << " " << c.groups;
  }
}

// Through the effect: its parameter writes, its state and its throttle.
TEST_F(PlugTest, ParameterWritesReachTheUpdate) {
  auto plug = make();
  setValue(*plug, bandParam(7, kBandState), 2);
  setValue(*plug, bandParam(7, kBandType), 5);
  setValue(*plug, bandParam(7, kBandSlope), 48);
  setValue(*plug, bandParam(7, kBandFrequency), 20000);
  setValue(*plug, bandParam(7, kBandGroups), 128);
  setValue(*plug, kFShift, 200);
  plug->setGroupMask(0, 2);  // group 1 routed to the right channel
  // Forced, because the clock has not moved since the effect was made and a plain update would be
  // held back by the throttle.
  plug->updateDsp(true);
  const DspSettings s = plug->getDspSettings();
  EXPECT_EQ(s.bands[7].type, kBandLowPass);
  // Slope 48 over 6 gives order 8. The frequency of 20000 at a shift of 200 % would be 40000, so
  // the clamp makes it 22000.
  EXPECT_EQ(s.bands[7].order, 8);
  EXPECT_FLOAT_EQ(s.bands[7].frequency, 22000.0f);
  EXPECT_EQ(s.bands[7].channelMask, 2);
  EXPECT_FALSE(s.bands[7].bypass);
  EXPECT_FALSE(plug->isStereoLinked());
  // With all groups selected the pair counts as linked again, although group 1 is still routed to
  // the right channel.
  setValue(*plug, bandParam(7, kBandGroups), 255);
  plug->updateDsp(true);
  EXPECT_TRUE(plug->isStereoLinked());

  // The channel gains go to the block processing; resume starts them without a ramp.
  setValue(*plug, kGain, 6);
  setValue(*plug, channelParam(1, kChannelPhase), 1);
  plug->updateDsp(true);
  // 6 dB is a factor of 10^(6/20) = 10^0.3, about 1.995. The inverted phase of channel 2 shows up
  // as the negative sign below.
  EXPECT_NEAR(plug->getChannelGain(0), std::pow(10.0, 0.3), 1e-6);
  EXPECT_NEAR(plug->getChannelGain(1), -std::pow(10.0, 0.3), 1e-6);
  plug->resume();
  EXPECT_DOUBLE_EQ(plug->getSmoothedChannelGain(1), plug->getChannelGain(1));
}

TEST_F(PlugTest, UnforcedUpdatesAreThrottledToOnePerClockStep) {
  // The clock is set before the effect is made, since making it already redesigns and marks the
  // current step as used. 100000 ms is the start of step 4000, so the next one begins at 100025.
  clock.set(100'000);
  auto plug = make();
  const std::uint64_t start = plug->getRedesignCount();
  // Recursive modes step 40 times a second: 25 ms.
  setValue(*plug, bandParam(0, kBandGain), 0.1f);
  EXPECT_EQ(plug->getRedesignCount(), start);  // resume's redesign used this step
  EXPECT_TRUE(plug->isUpdateDeferred());
  setValue(*plug, bandParam(0, kBandGain), 0.2f);
  EXPECT_EQ(plug->getRedesignCount(), start);
  // The timer retries; once the clock moved to the next step the deferred update goes through, once.
  UiLoop::get().advanceBy(20);
  // At 100020 ms the step is still 4000 (4000.8 rounded down); at 100030 it is 4001 and the update
  // may run.
  EXPECT_EQ(plug->getRedesignCount(), start);
  UiLoop::get().advanceBy(10);
  EXPECT_EQ(plug->getRedesignCount(), start + 1);
  EXPECT_FALSE(plug->isUpdateDeferred());
  UiLoop::get().advanceBy(100);
  EXPECT_EQ(plug->getRedesignCount(), start + 1);
  // Both held-back writes were served by the single redesign, which used the latest value: 0.2 and
  // not 0.1.
  EXPECT_FLOAT_EQ(plug->getDspSettings().bands[0].gain, 0.2f * 18.0f);

  // A forced update always redesigns.
  plug->updateDsp(true);
  EXPECT_EQ(plug->getRedesignCount(), start + 2);
  // 4096 processed samples let an update through within the step and restart the count.
  setValue(*plug, bandParam(0, kBandGain), 0.3f);
  // The forced update used up the present step, so this write waits even though the clock has
  // moved far since the start.
  EXPECT_EQ(plug->getRedesignCount(), start + 2);
  std::vector<float> buffer(4096);
  // Both channels share one silent buffer, as only the number of processed samples matters here.
  float* channels[2] = {buffer.data(), buffer.data()};
  plug->processReplacing(channels, channels, 4096);
  EXPECT_EQ(plug->getSampleCounter(), 4096u);
  setValue(*plug, bandParam(0, kBandGain), 0.4f);
  EXPECT_EQ(plug->getRedesignCount(), start + 3);
  EXPECT_EQ(plug->getSampleCounter(), 0u);
}

TEST_F(PlugTest, ImpulseResponseModesStepAtTheThrottleRate) {
  // Declared before the effect, so it is destroyed after it: the setting goes back once the effect
  // is gone.
  ScopedSetting throttle("FFT Update throttle", 0);  // 10 steps a second
  clock.set(50'000);
  auto plug = make();
  setValue(*plug, kMode, 1);
  plug->updateDsp(true);
  const std::uint64_t start = plug->getRedesignCount();
  setValue(*plug, bandParam(0, kBandGain), 0.1f);
  // At 10 steps a second a step lasts 100 ms. 50000 ms is the start of step 500, 50090 is still in
  // it, and 50100 begins step 501.
  UiLoop::get().advanceBy(90);
  EXPECT_EQ(plug->getRedesignCount(), start);
  UiLoop::get().advanceBy(10);
  EXPECT_EQ(plug->getRedesignCount(), start + 1);
}

TEST_F(PlugTest, LoadsDeferEveryUpdateAndRedesignOnceAtTheirEnd) {
  auto plug = make();
  UiLoop::get().advanceBy(100);
  setValue(*plug, bandParam(4, kBandState), 2);
  plug->updateDsp(true);
  const std::uint64_t before = plug->getRedesignCount();
  // The forced update above already used this clock step, yet the load redesigns at once. It
  // writes many parameters and must still cost one redesign, with no deferred update left behind.
  plug->setProgram(3);
  EXPECT_EQ(plug->getRedesignCount(), before + 1);
  EXPECT_FALSE(plug->isUpdateDeferred());
  // Program 3 holds the defaults: band 5 is off again.
  EXPECT_TRUE(plug->getDspSettings().bands[4].bypass);

  plug->storeABSlot(5);
  // Counted again after the store, so that the difference below belongs to the load alone. Loading
  // a slot identical to the live state still redesigns once.
  const std::uint64_t beforeSlot = plug->getRedesignCount();
  plug->loadABSlot(5);
  EXPECT_EQ(plug->getRedesignCount(), beforeSlot + 1);
}

TEST_F(PlugTest, LatencyChangesAreReportedToTheHost) {
  auto plug = make();
  // The timer is given time to run before each host count is read. A delay of 0 from the start is
  // no change, so nothing is reported.
  UiLoop::get().advanceBy(10);
  EXPECT_EQ(host.count(kHostIOChanged), 0u);
  EXPECT_EQ(plug->getInitialDelay(), 0);

  // Linear phase at the default 8192 samples: half of it.
  setValue(*plug, kIRPhase, 0);
  setValue(*plug, kMode, 1);
  plug->updateDsp(true);
  UiLoop::get().advanceBy(10);
  EXPECT_EQ(plug->getInitialDelay(), 4096);
  EXPECT_EQ(host.count(kHostIOChanged), 1u);
  UiLoop::get().advanceBy(50);
  EXPECT_EQ(host.count(kHostIOChanged), 1u);  // reported once

  // Length choice 5 is 1024 shifted left by 5, or 32768 samples, and half of that is 16384.
  setValue(*plug, kIRLength, 5);
  plug->updateDsp(true);
  UiLoop::get().advanceBy(10);
  EXPECT_EQ(plug->getInitialDelay(), 16384);
  EXPECT_EQ(host.count(kHostIOChanged), 2u);

  // Minimum phase has none.
  setValue(*plug, kIRPhase, 1);
  plug->updateDsp(true);
  UiLoop::get().advanceBy(10);
  EXPECT_EQ(plug->getInitialDelay(), 0);
  EXPECT_EQ(host.count(kHostIOChanged), 3u);
}

TEST_F(PlugTest, SampleRateIsStoredAndBadRatesRefused) {
  auto plug = make();
  plug->setSampleRate(96000.0f);
  EXPECT_FLOAT_EQ(plug->getSampleRate(), 96000.0f);
  // A refused rate must leave the last good one in place. Infinity is greater than zero and NaN
  // fails every comparison, so a plain sign test would not stop both.
  for (float bad :
       {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    plug->setSampleRate(bad);
    EXPECT_FLOAT_EQ(plug->getSampleRate(), 96000.0f);
  }
}

TEST_F(PlugTest, BandSettingsReachTheBankFilters) {
  struct Case {
    const char* what;
    float state, groups, type, subtype, gain, frequency, q, shift, slope, phase;
    // Expected on the bank.
    int bypassLeft, bypassRight, bankType, order;
    float bankGain;
  };
  const Case cases[] = {
      {"peak on both", 2, 255, 1, 3, 0.5f, 1000, 2, 10, 18, 20, 0, 0, kBandPeak, 2, 9.0f},
      {"low-pass on the left", 2, 128, 5, 2, 0.5f, 2000, 0.7f, 0, 36, 0, 0, 1, kBandLowPass, 6, 0.0f},
      {"high shelf on the right", 2, 64, 4, 1, -0.5f, 8000, 1, -50, 18, -100, 1, 0, kBandHighShelf, 2, -9.0f},
      {"bypassed band", 1, 255, 6, 1, 0, 50, 10, 0, 18, 0, 1, 1, kBandNotch, 2, 0.0f},
      {"high-pass of slope 12", 2, 255, 2, 5, 1, 30, 0.5f, 0, 12, 0, 0, 0, kBandHighPass, 2, 0.0f},
  };
  // One effect serves all cases, so each case must write all ten parameters of the band, or values
  // from the previous row would remain.
  auto plug = make();
  for (const Case& c : cases) {
    const int b = 11;
    setValue(*plug, bandParam(b, kBandState), c.state);
    setValue(*plug, bandParam(b, kBandGroups), c.groups);
    setValue(*plug, bandParam(b, kBandType), c.type);
    setValue(*plug, bandParam(b, kBandSubtype), c.subtype);
    setValue(*plug, bandParam(b, kBandGain), c.gain);
    setValue(*plug, bandParam(b, kBandFrequency), c.frequency);
    setValue(*plug, bandParam(b, kBandQ), c.q);
    setValue(*plug, bandParam(b, kBandShift), c.shift);
    setValue(*plug, bandParam(b, kBandSlope), c.slope);
    setValue(*plug, bandParam(b, kBandPhase), c.phase);
    plug->updateDsp(true);
    for (int ch = 0; ch < 2; ++ch) {
      const EQ* f = plug->getBandFilter(b, ch);
      // An assertion that ends the test, since the pointer is dereferenced right below.
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->getBypass(), ch == 0 ? c.bypassLeft : c.bypassRight) << c.what << " " << ch;
      // Type, gain and the rest are expected on both channels, even where the band is bypassed;
      // the groups and the state act through the bypass flag alone.
      EXPECT_EQ(f->getType(), c.bankType) << c.what;
      EXPECT_EQ(f->getSubtype(), int(c.subtype) - 1) << c.what;
      EXPECT_NEAR(f->getGain(), c.bankGain, 1e-4f) << c.what;
      // The live value went through the exponential taper and back.
      EXPECT_NEAR(f->getFrequency(), c.frequency, c.frequency * 1e-4f) << c.what;
      EXPECT_NEAR(f->getQ(), c.q, c.q * 1e-4f) << c.what;
      EXPECT_NEAR(f->getShift(), c.shift, 1e-3f) << c.what;
      EXPECT_NEAR(f->getPhase(), c.phase * 0.01f, 1e-5f) << c.what;
      EXPECT_EQ(f->getOrder(), c.order) << c.what;
    }
  }
  // Bands run from 0 to 31 and channels from 0 to one below the channel count; a lookup outside
  // gives null instead of a filter.
  EXPECT_EQ(plug->getBandFilter(32, 0), nullptr);
  EXPECT_EQ(plug->getBandFilter(0, 2), nullptr);
  EXPECT_EQ(plug->getBandFilter(-1, 0), nullptr);
}

TEST_F(PlugTest, ResumeGivesTheBankTheChannelCount) {
  // Asking for 6 channels changes the effect's record and calls resume again, which makes the bank
  // grow: channel 5 then exists and channel 6 does not.
  auto plug = make(6);
  EXPECT_NE(plug->getBandFilter(31, 5), nullptr);
  EXPECT_EQ(plug->getBandFilter(0, 6), nullptr);
  // The new filters hold the parameters at once.
  setValue(*plug, bandParam(0, kBandState), 2);
  setValue(*plug, bandParam(0, kBandGroups), 32);  // group 3: the left surround
  plug->updateDsp(true);
  // Bit 32 is group 3, which drives channel index 2, so that filter alone is not bypassed.
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(plug->getBandFilter(0, ch)->getBypass(), ch == 2 ? 0 : 1) << ch;
}

TEST_F(PlugTest, ListenedBandReachesTheBankAlone) {
  auto plug = make();
  for (int b = 0; b < 3; ++b) setValue(*plug, bandParam(b, kBandState), 2);
  setValue(*plug, bandParam(2, kBandType), 3);  // low shelf
  plug->setAutoListenArmed(true);
  // With auto-listen armed, starting an edit of a band's frequency makes that band the listened
  // one; the forced update then carries this to the bank.
  plug->beginEdit(bandParam(2, kBandFrequency));
  plug->updateDsp(true);
  EXPECT_EQ(plug->getBandFilter(2, 0)->getType(), kBandLowPass);
  EXPECT_EQ(plug->getBandFilter(2, 0)->getBypass(), 0);
  EXPECT_EQ(plug->getBandFilter(0, 1)->getType(), kBandFlat);
  EXPECT_EQ(plug->getBandFilter(0, 1)->getBypass(), 1);
  plug->endEdit(bandParam(2, kBandFrequency));
  // No update is called after the edit ends, and the clock has not moved, so ending the edit must
  // bring the normal filters back by itself.
  EXPECT_EQ(plug->getBandFilter(2, 0)->getType(), kBandLowShelf);
  EXPECT_EQ(plug->getBandFilter(0, 1)->getType(), kBandPeak);
  EXPECT_EQ(plug->getBandFilter(0, 1)->getBypass(), 0);
}
