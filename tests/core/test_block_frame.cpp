// The block frame: pieces, mid/side, channel gains, solo and listen, host channel order, meters, clip,
// bypass with latency, analyser rings, buffer preparation, and no allocation inside a block entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "BlockFrameTestRig.h"
#include "core/AudioProcessed.h"
#include "core/BlockFrame.h"
#include "core/Meters.h"

// ---- Allocation watch: every allocation of this program is counted while a block entry runs. -----------
// The replacements pair malloc with free themselves; the compiler cannot see that through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Per thread, so allocations that another thread makes during a watched call are not counted.
thread_local bool tlInsideBlock = false;
std::atomic<int> gAllocationsInsideBlock{0};

// Counts before it allocates, so a request that then fails is counted too. A size of 0 becomes 1
// because malloc(0) may return null, which the throwing forms would take for a lack of memory.
void* countedAllocation(std::size_t size, std::size_t alignment = 0) {
  if (tlInsideBlock) gAllocationsInsideBlock.fetch_add(1);
  if (size == 0) size = 1;
  // malloc already meets alignments up to max_align_t, and the default 0 takes that path.
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64 =
  // 128.
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  return p;
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array allocation is counted
// once.
void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow forms hand a null on to the caller where the others throw bad_alloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  if (void* p = countedAllocation(size, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
// Each form of delete ends in free, which takes memory from malloc and from aligned_alloc alike
// and ignores null; so it does not matter which form of new made the block.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// A frame over a fake bank, prepared like a new effect: 1024-sample blocks for `channels` channels.
struct Rig {
  explicit Rig(int channels) : frame(bank) { frame.prepareBuffers(1024, channels); }
  // Gains jump to their targets (as after resume), so a test starts without a ramp.
  void setGains(const std::vector<double>& gains) {
    // Sets the targets first; the reset that follows makes the smoothed gains start there. It also
    // clears the meters, so call this before the signal that a test measures.
    for (std::size_t c = 0; c < gains.size(); ++c) frame.setChannelGain(static_cast<int>(c), gains[c]);
    frame.resetState();
  }
  // Declared before frame: members are built in this order and destroyed in reverse, so the bank
  // exists for the whole life of the frame that calls it.
  FakeBank bank;
  BlockFrame frame;
};

double delayedSample(const Signal& s, int channel, int t, int delay) {
  return t - delay >= 0 ? s[static_cast<std::size_t>(channel)][static_cast<std::size_t>(t - delay)] : 0.0;
}

// ---- Pieces --------------------------------------------------------------------------------------------

TEST(BlockFramePieces, LongBlocksAreCutIntoPiecesThatJoinWithoutSeams) {
  struct Case {
    int hostBlock;
    int preparedBlock;
    std::vector<int> pieces;
  };
  // A piece is as long as the smaller of 1024 and the prepared size, and the last one takes the
  // rest: 2500 - 2 * 1024 = 452, and 700 - 2 * 256 = 188. The row of 1025 leaves a piece of a
  // single sample.
  const Case cases[] = {
      {2500, 1024, {1024, 1024, 452}},
      {1024, 1024, {1024}},
      {1025, 1024, {1024, 1}},
      {700, 256, {256, 256, 188}},
      {700, 4096, {700}},  // a larger preparation still gives pieces of at
                           // most 1024
      {3000, 4096, {1024, 1024, 952}},
  };
  for (const Case& c : cases) {
    for (bool useDouble : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << c.hostBlock << " in " << c.preparedBlock << (useDouble ? " double" : " float"));
      FakeBank bank;
      bank.setDelay(3);  // a seam between pieces would show as a lost or repeated sample
      BlockFrame frame(bank);
      // The prepared size varies by row, so the frame is built here and not through Rig, which
      // fixes it at 1024.
      frame.prepareBuffers(c.preparedBlock, 2);
      const Signal in = noise(2, c.hostBlock);
      const Signal out = useDouble ? processStream<double>(frame, in, {c.hostBlock})
                                   : processStream<float>(frame, in, {c.hostBlock});
      // Asserted, not just expected, because the next loop reads that many recorded pieces.
      ASSERT_EQ(bank.pieceCount, static_cast<int>(c.pieces.size()));
      for (std::size_t i = 0; i < c.pieces.size(); ++i) EXPECT_EQ(bank.pieces[i], c.pieces[i]);
      for (int ch = 0; ch < 2; ++ch)
        for (int t = 0; t < c.hostBlock; ++t) {
          // The fake bank keeps its delay line from piece to piece, so the first 3 outputs are
          // silent and from then on the input must follow without a break.
          const double expected = delayedSample(in, ch, t, 3);
          // The float entry receives rounded input, and a delay at unity gain changes no value, so
          // one rounding to float gives the exact expected sample.
          ASSERT_EQ(out[ch][t], useDouble ? expected : static_cast<double>(static_cast<float>(expected)))
              << t;
        }
      EXPECT_EQ(frame.getSampleCounter(), static_cast<std::uint32_t>(c.hostBlock));
    }
  }
}

// Blocks of 512 cut 3000 samples into five full ones and a rest of 440; the counter must add the
// rest and not a sixth 512. Both entries feed the same counter, and after the reset 64 + 36 gives
// 100.
TEST(BlockFramePieces, TheSampleCounterCountsEveryBlockUntilReset) {
  Rig rig(2);
  processStream<float>(rig.frame, noise(2, 3000), {512});
  EXPECT_EQ(rig.frame.getSampleCounter(), 3000u);
  rig.frame.resetSampleCounter();
  processStream<double>(rig.frame, noise(2, 100), {64});
  EXPECT_EQ(rig.frame.getSampleCounter(), 100u);
}

// ---- Mid/side ------------------------------------------------------------------------------------------

TEST(BlockFrameMidSide, AFlatBankGivesTheInputBackAndSeesMidAndSide) {
  struct Case {
    int channels;
    std::int32_t pairs;
  };
  // Bit p of the mask pairs channels 2p and 2p + 1. With 4 channels, mask 2 encodes the second
  // pair alone; with 3 channels, bit 1 has no channel 3 to pair with, so channel 2 stays plain. A
  // mask of -1 sets every bit, which must not create a pair for a mono signal.
  const Case cases[] = {{2, 1}, {4, 3}, {4, 2}, {3, 3}, {1, -1}, {8, 15}, {6, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, pairs " << c.pairs);
    Rig rig(c.channels);
    rig.frame.setMidSidePairMask(c.pairs);
    const Signal in = noise(c.channels, 2000, 7);
    const Signal out = processStream<double>(rig.frame, in, {2000});
    // A small tolerance is needed because the sum and the difference are each rounded before the
    // decode halves their combination.
    for (int ch = 0; ch < c.channels; ++ch)
      for (int t = 0; t < 2000; ++t) ASSERT_NEAR(out[ch][t], in[ch][t], 1e-15) << ch << " " << t;
    // The bank's last piece starts at sample 1024: a pair reaches it as sum and difference, unscaled.
    for (int ch = 0; ch < c.channels; ++ch) {
      const int pair = ch / 2;
      const bool paired = (c.pairs & (1 << pair)) && 2 * pair + 1 < c.channels;
      const double l = in[2 * pair][1024];
      // An odd last channel has no partner to read. The 0.0 keeps the index in range and goes
      // unused, since paired is false then.
      const double r = 2 * pair + 1 < c.channels ? in[2 * pair + 1][1024] : 0.0;
      // The even channel of a pair carries l + r and the odd one l - r: inputs 0.5 and 0.25 reach
      // the bank as 0.75 and 0.25.
      const double expected = !paired ? in[ch][1024] : (ch % 2 == 0 ? l + r : l - r);
      EXPECT_EQ(rig.bank.firstSamples[ch], expected) << ch;
    }
  }
}

// ---- Channel gains -------------------------------------------------------------------------------------

TEST(BlockFrameGains, LevelPolarityAndMuteScaleEachChannel) {
  Rig rig(4);
  const std::vector<double> gains = {1.0, -1.0, 0.0, 0.5};  // unity, polarity, mute, level
  rig.setGains(gains);
  const Signal in = noise(4, 3000, 3);
  const Signal out = processStream<double>(rig.frame, in, {3000});
  // Equality can be exact: the bank is flat, no pair is encoded, and the frame applies the same
  // single product as the expectation.
  for (int ch = 0; ch < 4; ++ch)
    for (int t = 0; t < 3000; ++t) ASSERT_EQ(out[ch][t], in[ch][t] * gains[ch]) << ch << " " << t;
}

// The smoothed gain covers 1 % of its remaining distance at each sample, so from 1 towards 0 it
// reads 0.99, 0.9801 and so on.
TEST(BlockFrameGains, AChangeRampsOnePercentPerSampleAndThenSnaps) {
  Rig rig(1);
  rig.setGains({1.0});
  // Runs a block at unity first, so that the change below starts from a gain already in use.
  processStream<double>(rig.frame, constant(1, 1024, 1.0), {1024});
  rig.frame.setChannelGain(0, 0.0);
  const Signal out = processStream<double>(rig.frame, constant(1, 4096, 1.0), {512});
  // Sample k carries 0.99^(k+1): 99 % of the way after about 458 samples.
  EXPECT_NEAR(out[0][0], 0.99, 1e-12);
  // The frame reaches this value by repeated steps while pow computes it at once, so rounding
  // differs slightly.
  EXPECT_NEAR(out[0][457], std::pow(0.99, 458), 1e-12);
  EXPECT_NEAR(out[0][457], 0.01, 0.0001);
  // Stops at 1500, short of sample 1536 where the output becomes a constant 0 and could no longer
  // fall.
  for (int t = 1; t < 1500; ++t) ASSERT_LT(out[0][t], out[0][t - 1]) << t;
  // Within 1e-6 of the target the ramp ends at the end of its piece: from then on the gain is exact.
  const int snapPiece = 1536;  // 0.99^k < 1e-6 from k = 1375, whose piece of 512 ends at 1536
  // The last sample of the snapping piece still carries the ramp, which shows that the jump to the
  // target waits for the piece to end.
  EXPECT_GT(out[0][snapPiece - 1], 0.0);
  for (int t = snapPiece; t < 4096; ++t) ASSERT_EQ(out[0][t], 0.0) << t;
  EXPECT_EQ(rig.frame.getSmoothedChannelGain(0), 0.0);
}

// Without the reset, the first sample of channel 1 would be 1 + (0.25 - 1) * 0.01 = 0.9925 instead
// of 0.25.
TEST(BlockFrameGains, ResetStartsAtTheTargetWithoutARamp) {
  Rig rig(2);
  rig.setGains({1.0, 1.0});
  processStream<double>(rig.frame, constant(2, 256, 1.0), {256});
  rig.frame.setChannelGain(1, 0.25);
  rig.frame.resetState();
  const Signal out = processStream<double>(rig.frame, constant(2, 16, 1.0), {16});
  EXPECT_EQ(out[1][0], 0.25);
  EXPECT_EQ(out[0][0], 1.0);
}

// A NaN or infinite gain leaves the earlier 0.5 in place, and channels -1 and 8 are ignored.
// Reading gain 8 answers 0.0; it does not wrap to channel 0 as the meter getters do.
TEST(BlockFrameGains, BadGainsAndChannelsAreRefused) {
  Rig rig(1);
  rig.frame.setChannelGain(0, 0.5);
  rig.frame.setChannelGain(0, std::nan(""));
  rig.frame.setChannelGain(0, INFINITY);
  rig.frame.setChannelGain(-1, 2.0);
  rig.frame.setChannelGain(8, 2.0);
  EXPECT_EQ(rig.frame.getChannelGain(0), 0.5);
  EXPECT_EQ(rig.frame.getChannelGain(8), 0.0);
}

// ---- Solo and listen -----------------------------------------------------------------------------------

TEST(BlockFrameSolo, SelectModeSumsTheChosenChannelsOntoTheFirstTwo) {
  struct Case {
    const char* name;
    int channels;
    bool select;
    std::int32_t solo;
    std::int32_t listen;
    std::int32_t pairs;
    // Output c as a sum of input channels times 0.5 (bit t of sum[c]) or its own input (sum[c] = -1).
    std::vector<std::int32_t> sum;
  };
  // A listen mask replaces the solo mask and is not added to it. Channels from the third on keep
  // their own signal, and the factor 0.5 applies whether one or two channels are chosen. In the
  // last row the mask is set but matches no existing channel, so both outputs go silent.
  const Case cases[] = {
      {"channel 3 of 4 soloed", 4, true, 0b0100, 0, 0, {0b0100, 0b0100, -1, -1}},
      {"listen wins over solo", 4, true, 0b0100, 0b0001, 0, {0b0001, 0b0001, -1, -1}},
      {"both fronts soloed", 2, true, 0b0011, 0, 0, {0b0011, 0b0011}},
      {"mono soloed", 1, true, 0b0001, 0, 0, {0b0001}},
      {"mute mode does not sum", 4, false, 0b0100, 0, 0, {-1, -1, -1, -1}},
      {"nothing soloed", 4, true, 0, 0, 0, {-1, -1, -1, -1}},
      {"bits beyond the channels", 2, true, 0b1100, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.channels);
    rig.frame.setSelectMode(c.select);
    rig.frame.setSoloChannelMask(c.solo);
    rig.frame.setListenChannelMask(c.listen);
    rig.frame.setMidSidePairMask(c.pairs);
    const Signal in = noise(c.channels, 1500, 11);
    const Signal out = processStream<double>(rig.frame, in, {1500});
    for (int ch = 0; ch < c.channels; ++ch)
      for (int t = 0; t < 1500; ++t) {
        double expected = in[ch][t];
        // A sum of 0 is a real expectation, silence, and must enter this branch; only -1 leaves
        // the channel's own input as the expected value.
        if (c.sum[ch] >= 0) {
          expected = 0.0;
          for (int s = 0; s < c.channels; ++s)
            if (c.sum[ch] & (1 << s)) expected += in[s][t];
          expected *= 0.5;
        }
        ASSERT_NEAR(out[ch][t], expected, 1e-15) << ch << " " << t;
      }
  }
}

// With the pair encoded, solo bit 0 picks the mid signal, and the sum reaches the outputs without
// a decode. Inputs 0.5 and 0.25 give a mid of 0.75 and so 0.375 on both sides; a decode after the
// sum would give 0.375 and 0. Select mode is not set here, so the test also relies on a new frame
// starting in it.
TEST(BlockFrameSolo, TheSelectSumStaysInTheMidSideDomain) {
  Rig rig(2);
  rig.frame.setMidSidePairMask(1);
  rig.frame.setSoloChannelMask(0b01);
  const Signal in = noise(2, 600, 5);
  const Signal out = processStream<double>(rig.frame, in, {600});
  for (int t = 0; t < 600; ++t) {
    const double mid = in[0][t] + in[1][t];
    EXPECT_EQ(out[0][t], mid * 0.5);
    EXPECT_EQ(out[1][t], mid * 0.5);
  }
}

// ---- Host channel order --------------------------------------------------------------------------------

TEST(BlockFrameChannelMap, ProcessingChannelsReadAndWriteTheMappedHostChannels) {
  struct Case {
    std::vector<std::int32_t> map;
    int halvedHostChannel;  // host channel that carries processing channel 1 (gain 0.5)
  };
  // In the first row processing channel 1 reads host channel 2 and writes its result back there,
  // so the halving shows up on host channel 2. The refused maps leave it on host channel 1.
  const Case cases[] = {
      {{0, 2, 1}, 2},
      {{0, 0, 1}, 1},  // not a permutation: the host's order
      {{0, 9, 1}, 1},  // out of range: the host's order
      {{}, 1},         // no map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.halvedHostChannel);
    Rig rig(3);
    // data() of an empty vector need not be null, so the row without a map passes nullptr
    // explicitly.
    rig.frame.setHostChannelMap(c.map.empty() ? nullptr : c.map.data(), static_cast<int>(c.map.size()));
    rig.setGains({1.0, 0.5, 1.0});
    const Signal in = noise(3, 300, 2);
    const Signal out = processStream<float>(rig.frame, in, {300});
    for (int ch = 0; ch < 3; ++ch)
      for (int t = 0; t < 300; ++t) {
        const float x = static_cast<float>(in[ch][t]);
        // Halving changes only the exponent of these values, so the product is the same in float
        // and in double and can be compared exactly.
        ASSERT_EQ(out[ch][t], ch == c.halvedHostChannel ? x * 0.5f : x) << ch << " " << t;
      }
  }
}

// ---- Meters --------------------------------------------------------------------------------------------

TEST(BlockFrameMeters, CoefficientsFollowTheBallisticsTable) {
  const double fs = 48000.0;
  for (int type = 0; type < kMeterBallisticTypes; ++type) {
    const MeterBallistics& row = kMeterBallisticsTable[type];
    // A follower moves by its coefficient times the remaining distance, so after n samples (1 -
    // k)^n of the distance is left. The table's fractions are that remainder after the row's
    // attack or release time.
    const MeterCoefficients k = meterCoefficients(type, fs);
    // A row without an attack time has no span to check the formula over; its coefficient must be
    // 1, which reaches the input in a single sample.
    if (row.attackSeconds > 0.0)
      EXPECT_NEAR(std::pow(1.0 - k.attack, fs * row.attackSeconds), row.attackFraction, 1e-9) << row.name;
    else
      EXPECT_EQ(k.attack, 1.0) << row.name;
    EXPECT_NEAR(std::pow(1.0 - k.release, fs * row.releaseSeconds), row.releaseFraction, 1e-9) << row.name;
  }
  // The preference value is taken modulo 4, whatever its sign; a rate that is no rate gives instant meters.
  EXPECT_EQ(meterCoefficients(5, fs).release, meterCoefficients(1, fs).release);
  // In C++ -1 % 4 is -1, which would index before the table, so the wrap has to bring negative
  // values back up: -1 becomes 3.
  EXPECT_EQ(meterCoefficients(-1, fs).release, meterCoefficients(3, fs).release);
  for (double bad : {0.0, -44100.0, std::nan(""), static_cast<double>(INFINITY)}) {
    EXPECT_EQ(meterCoefficients(2, bad).attack, 1.0);
    EXPECT_EQ(meterCoefficients(2, bad).release, 1.0);
  }
}

TEST(BlockFrameMeters, ADCStepAndSilenceMoveEachRowAsItsTimesSay) {
  const double fs = 48000.0;
  for (int type = 0; type < kMeterBallisticTypes; ++type) {
    const MeterBallistics& row = kMeterBallisticsTable[type];
    SCOPED_TRACE(row.name);
    Rig rig(2);
    rig.frame.setBallistics(type, fs);
    EXPECT_EQ(rig.frame.getBallisticType(), type);
    // At least one sample, so that a row with an instant attack still gets a signal to rise on.
    const int attackSamples = std::max(1, static_cast<int>(std::lround(fs * row.attackSeconds)));
    processStream<double>(rig.frame, constant(2, attackSamples, 1.0), {1000});
    // attackFraction is the part of the step still missing after the attack time, so the level has
    // risen by 1 minus that.
    const double risen = row.attackSeconds > 0.0 ? 1.0 - row.attackFraction : 1.0;
    for (int c = 0; c < 2; ++c) {
      EXPECT_NEAR(rig.frame.getChannelMeter(c), risen, 1e-6);
      EXPECT_NEAR(rig.frame.getMasterMeter(c), risen, 1e-6);
    }
    // The release is measured from the level actually reached, since a row with an attack time has
    // not arrived at 1 by then. The tolerance scales with this start value for the same reason.
    const double start = rig.frame.getMasterMeter(0);
    const int releaseSamples = static_cast<int>(std::lround(fs * row.releaseSeconds));
    processStream<double>(rig.frame, constant(2, releaseSamples, 0.0), {1024});
    EXPECT_NEAR(rig.frame.getMasterMeter(0), start * row.releaseFraction, 1e-6 * start);
    EXPECT_NEAR(rig.frame.getChannelMeter(1), start * row.releaseFraction, 1e-6 * start);
  }
}

TEST(BlockFrameMeters, SilenceSinksBelowAnythingShownAndNeverIntoDenormals) {
  for (int type = 0; type < kMeterBallisticTypes; ++type) {
    SCOPED_TRACE(kMeterBallisticsTable[type].name);
    Rig rig(1);
    rig.frame.setBallistics(type, 48000.0);
    processStream<double>(rig.frame, constant(1, 48000, 1.0), {1024});
    // Long enough for the release to lose 17 decades; the flush after each piece rounds to steps of
    // 2^-52, so a level ends at 0 or a few such steps, far below any meter's floor.
    const MeterBallistics& row = kMeterBallisticsTable[type];
    // A release loses -log10(releaseFraction) decades in releaseSeconds, so the time scales with
    // 17 over that number: a fraction of 0.1 in 0.5 s would need 8.5 s.
    const double seconds = 17.0 * row.releaseSeconds / -std::log10(row.releaseFraction);
    processStream<double>(rig.frame, constant(1, static_cast<int>(48000 * seconds), 0.0), {1024});
    for (float level : {rig.frame.getMasterMeter(0), rig.frame.getChannelMeter(0)}) {
      EXPECT_LT(level, 1e-13f);
      // Accepts exact zero or a normal float. A subnormal level is refused because arithmetic on
      // such numbers is much slower on many processors.
      EXPECT_TRUE(level == 0.0f || std::fpclassify(level) == FP_NORMAL);
    }
  }
}

TEST(BlockFrameMeters, PreAndPostMeasureWhereTheyShould) {
  // Left and right at DC 1 in a mid/side pair: mid 2, side 0; the bank halves everything.
  struct Case {
    bool pre;
    float channel0, channel1, master0, master1;
  };
  // Before the bank, the encoded pair reads 1 + 1 = 2 and 1 - 1 = 0. Behind it the mid is 1 and
  // the side 0, which decode to (1 + 0) * 0.5 = 0.5 on both master meters.
  const Case cases[] = {
      {true, 2.0f, 0.0f, 1.0f, 1.0f},   // channels after encoding, master at the input
      {false, 1.0f, 0.0f, 0.5f, 0.5f},  // channels after bank and gains (encoded), master at the output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pre ? "pre" : "post");
    Rig rig(2);
    rig.bank.gain = 0.5;
    rig.frame.setBallistics(0, 48000.0);
    rig.frame.setMidSidePairMask(1);
    rig.frame.setMeterPrePost(c.pre);
    EXPECT_EQ(rig.frame.getMeterPrePost(), c.pre);
    processStream<float>(rig.frame, constant(2, 100, 1.0), {100});
    EXPECT_FLOAT_EQ(rig.frame.getChannelMeter(0), c.channel0);
    EXPECT_FLOAT_EQ(rig.frame.getChannelMeter(1), c.channel1);
    EXPECT_FLOAT_EQ(rig.frame.getMasterMeter(0), c.master0);
    EXPECT_FLOAT_EQ(rig.frame.getMasterMeter(1), c.master1);
    // Any channel number reads modulo 8.
    EXPECT_EQ(rig.frame.getChannelMeter(8), rig.frame.getChannelMeter(0));
    // The wrap works for negative numbers too: -7 + 8 = 1.
    EXPECT_EQ(rig.frame.getMasterMeter(-7), rig.frame.getMasterMeter(1));
  }
}

TEST(BlockFrameMeters, ResetClearsTheMeters) {
  Rig rig(2);
  processStream<double>(rig.frame, constant(2, 100, 0.7), {100});
  // A positive reading first, so that the zeros below can be put down to the reset.
  EXPECT_GT(rig.frame.getChannelMeter(0), 0.0f);
  rig.frame.resetState();
  EXPECT_EQ(rig.frame.getChannelMeter(0), 0.0f);
  EXPECT_EQ(rig.frame.getMasterMeter(1), 0.0f);
}

// After the bank, every channel count gives the values of the same steps taken one after another: the
// rings and channel meters see the signal after the gains, the master meters, the clip check and the
// outputs see it after the mid/side decode.
TEST(BlockFrameMeters, MetersRingsClipAndOutputsFollowTheStepsInOrder) {
  struct Case {
    int channels;
    std::int32_t pairs;
    bool useDouble;
    double clipThreshold;
    // The blocks of every row add up to 700, so each row processes the signal exactly once
    // whatever its cuts.
    std::vector<int> blocks = {700};
  };
  // Odd pieces as well: the passes take two samples a step and finish a piece one by one.
  const Case cases[] = {{1, 0, false, 0.55},
                        {2, 0, false, 0.55},
                        {2, 1, false, 0.55},
                        {2, 1, true, 5.0},
                        {2, 1, true, 0.55},
                        {3, 1, true, 0.55},
                        {4, 3, false, 0.55},
                        {1, 0, true, 0.55, {333, 1, 366}},
                        {2, 1, false, 0.55, {333, 1, 366}},
                        {2, 0, true, 0.55, {5, 695}},
                        {5, 3, true, 0.55, {333, 367}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, pairs " << c.pairs
                                    << (c.useDouble ? " double" : " float"));
    Rig rig(c.channels);
    rig.frame.setBallistics(1, 48000.0);
    const MeterCoefficients k = meterCoefficients(1, 48000.0);
    rig.frame.setMidSidePairMask(c.pairs);
    rig.frame.setClipThreshold(c.clipThreshold);
    std::vector<double> gains;
    // A different gain per channel (0.6, 0.95, 1.3 and so on), so swapped channels, or gains
    // applied outside the encoded domain, change the result.
    for (int ch = 0; ch < c.channels; ++ch) gains.push_back(0.6 + 0.35 * ch);
    rig.setGains(gains);
    constexpr int kLength = 700;
    const Signal in = noise(c.channels, kLength, 5);
    const Signal out = c.useDouble ? processStream<double>(rig.frame, in, c.blocks)
                                   : processStream<float>(rig.frame, in, c.blocks);
    // The steps by hand: encode, gains, then decode.
    Signal after(in.size()), decoded;
    for (int ch = 0; ch < c.channels; ++ch) {
      for (int t = 0; t < kLength; ++t) {
        double x = in[ch][t];
        // processStream casts the input to float for this entry, so the reference must start from
        // the same rounded value.
        if (c.useDouble == false) x = static_cast<float>(x);
        after[ch].push_back(x);
      }
    }
    // The condition needs both channels of a pair to exist: with 3 channels the loop ends after
    // pair 0 and channel 2 stays as it is.
    for (int p = 0; 2 * p + 1 < c.channels; ++p) {
      if (!(c.pairs & (1 << p))) continue;
      for (int t = 0; t < kLength; ++t) {
        // Both samples are read before either is written; the second line would otherwise subtract
        // from the sum just stored.
        const double l = after[2 * p][t], r = after[2 * p + 1][t];
        after[2 * p][t] = l + r;
        after[2 * p + 1][t] = l - r;
      }
    }
    for (int ch = 0; ch < c.channels; ++ch)
      for (double& x : after[ch]) x *= gains[ch];
    // Decodes into a copy, because the rings and the channel meters are compared with the encoded
    // signal while the master meters and outputs need the decoded one.
    decoded = after;
    for (int p = 0; 2 * p + 1 < c.channels; ++p) {
      if (!(c.pairs & (1 << p))) continue;
      for (int t = 0; t < kLength; ++t) {
        const double m = after[2 * p][t], s = after[2 * p + 1][t];
        decoded[2 * p][t] = (m + s) * 0.5;
        decoded[2 * p + 1][t] = (m - s) * 0.5;
      }
    }
    bool over = false;
    for (int ch = 0; ch < c.channels; ++ch) {
      // Follows all 700 samples in one run, while the frame may have worked in blocks of 333, 1
      // and 366; the levels must not depend on where the blocks were cut.
      double channelLevel = 0.0, masterLevel = 0.0;
      const double* a = after[ch].data();
      const double* b = decoded[ch].data();
      followMeters(&channelLevel, &a, 1, kLength, k.attack, k.release);
      followMeters(&masterLevel, &b, 1, kLength, k.attack, k.release);
      EXPECT_EQ(rig.frame.getChannelMeter(ch), static_cast<float>(flushMeterLevel(channelLevel))) << ch;
      EXPECT_EQ(rig.frame.getMasterMeter(ch), static_cast<float>(flushMeterLevel(masterLevel))) << ch;
      std::vector<double> ring(kLength);
      // The ring is longer than the 700 samples, so the whole signal is still in it and can be
      // compared from its first sample.
      rig.frame.getAnalyserSamples(ring.data(), kLength, ch);
      EXPECT_TRUE(ring == after[ch]) << ch;
      for (int t = 0; t < kLength; ++t) {
        // Tested on the double value, before the float entry rounds its output. With inputs within
        // 1 and pair gains of 0.6 and 0.95, an output cannot pass (1.2 + 1.9) / 2 = 1.55, so the
        // threshold of 5.0 stays uncrossed.
        over |= std::fabs(b[t]) > c.clipThreshold;
        const double expected = c.useDouble ? b[t] : static_cast<double>(static_cast<float>(b[t]));
        ASSERT_EQ(out[ch][t], expected) << ch << " " << t;
      }
    }
    EXPECT_EQ(over, c.clipThreshold < 1.0);  // the low thresholds are meant to be crossed
    EXPECT_EQ(rig.frame.getClipFlag(), over);
  }
}

// ---- Clip ----------------------------------------------------------------------------------------------

TEST(BlockFrameClip, TheFlagLatchesOnASampleStrictlyAboveTheThreshold) {
  struct Case {
    double sample;
    double threshold;
    bool clips;
  };
  const Case cases[] = {
      {1.0, 1.0, false},      {1.0000001, 1.0, true},      {-1.0000001, 1.0, true},
      {0.99, 0.988553, true}, {0.988553, 0.988553, false}, {0.5, 1.0, false},
  };
  for (const Case& c : cases) {
    for (bool useDouble : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << c.sample << " at " << c.threshold << (useDouble ? " double" : " float"));
      Rig rig(2);
      rig.frame.setClipThreshold(c.threshold);
      Signal in = constant(2, 2000, 0.0);
      // Placed on the second channel and past sample 1024, so the check has to cover more than the
      // first channel and the first piece.
      in[1][1500] = c.sample;
      if (useDouble)
        processStream<double>(rig.frame, in, {2000});
      else
        processStream<float>(rig.frame, in, {2000});
      EXPECT_EQ(rig.frame.getClipFlag(), c.clips);
      // It stays lit through quiet blocks until the user clears it.
      processStream<double>(rig.frame, constant(2, 100, 0.0), {100});
      EXPECT_EQ(rig.frame.getClipFlag(), c.clips);
      rig.frame.setClipFlag(false);
      EXPECT_FALSE(rig.frame.getClipFlag());
    }
  }
}

// ---- Bypass --------------------------------------------------------------------------------------------

TEST(BlockFrameBypass, WithLatencySwitchingKeepsTheProcessedTimeline) {
  // The bank delays by its latency and the channel gains halve; bypass hands on the input delayed alike.
  // Whatever the bypass pattern, sample t must be input t - latency, halved where processing was on.
  struct Case {
    int latency;
    std::vector<int> blocks;
    int length;
  };
  // Lengths are more than twice the latency, so most of each run carries real signal, and the
  // blocks are both shorter and longer than one piece.
  const Case cases[] = {
      {4096, {1000, 2500, 333, 4096}, 40000},
      {100, {64, 1500}, 6000},
      {131072, {2048, 8192, 700}, 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latency);
    Rig rig(2);
    rig.bank.setDelay(c.latency, 2);
    rig.setGains({0.5, 0.5});
    const Signal in = noise(2, c.length, 9);
    // One mark per output sample saying whether it was produced in bypass, filled by the callback
    // one block late.
    std::vector<char> bypassed(static_cast<std::size_t>(c.length));
    // A fixed seed gives the same switching pattern on each run, so a failure can be repeated.
    std::mt19937 random(4);
    int lastOffset = 0;
    bool state = false;
    // Called before each block, it first marks the block just finished with the old state and then
    // draws the state for the coming one. With blocks of 64 and 1500, the call at offset 64 marks
    // samples 0 to 63. Drawing first would label the finished block with the wrong state.
    const Signal out = processStream<double>(rig.frame, in, c.blocks, [&](int, int offset) {
      for (int t = lastOffset; t < offset; ++t) bypassed[t] = state;
      lastOffset = offset;
      state = random() % 2;
      rig.bank.bypass = state;
    });
    // No callback follows the last block, so its samples are marked here.
    for (int t = lastOffset; t < c.length; ++t) bypassed[t] = state;
    // The factor follows the state at output time t, not at t - latency: the gains sit behind the
    // delay, so a switch changes the scaling at once while the delayed signal runs on without a
    // jump.
    for (int ch = 0; ch < 2; ++ch)
      for (int t = 0; t < c.length; ++t)
        ASSERT_EQ(out[ch][t], delayedSample(in, ch, t, c.latency) * (bypassed[t] ? 1.0 : 0.5))
            << ch << " " << t;
  }
}

TEST(BlockFrameBypass, WithoutLatencyTheInputPassesDry) {
  Rig rig(2);
  rig.bank.gain = 2.0;
  rig.setGains({0.5, 0.5});
  // Bank gain 2 and channel gains 0.5 would cancel out in the output, so the piece count below is
  // what proves that the bank was left out.
  rig.bank.bypass = true;
  const Signal in = noise(2, 3000, 6);
  const Signal out = processStream<double>(rig.frame, in, {2500});
  EXPECT_EQ(out, in);
  EXPECT_EQ(rig.bank.pieceCount, 0);  // neither filtered nor scaled
}

// A bank that reports a latency no bank has: the bypass path stays inside its line, the delay clamped.
TEST(BlockFrameBypass, TheDelayIsClampedToWhatABankCanReport) {
  struct Case {
    int reported;
    int used;
  };
  for (const Case& c : {Case{-5, 0}, Case{1 << 30, BlockFrame::kMaxBypassDelay}}) {
    SCOPED_TRACE(c.reported);
    Rig rig(1);
    rig.bank.reportedLatency = c.reported;
    rig.bank.bypass = true;
    // Runs 5000 samples past the longest delay, so the row with the oversized latency must bring
    // back real input at its end and cannot pass on silence alone.
    const int length = BlockFrame::kMaxBypassDelay + 5000;
    const Signal in = noise(1, length, 8);
    const Signal out = processStream<double>(rig.frame, in, {1024, 700});
    for (int t = 0; t < length; ++t) ASSERT_EQ(out[0][t], delayedSample(in, 0, t, c.used)) << t;
  }
}

// ---- Analyser rings ------------------------------------------------------------------------------------

TEST(BlockFrameAnalyser, TheRingsBeforeTheEqualiserExistOnceAViewAsks) {
  Rig rig(2);
  rig.bank.gain = 0.5;
  EXPECT_FALSE(rig.frame.hasPreRings());
  // Filled with -1 so that the zeros expected below must have been written by the call.
  std::vector<double> samples(1024, -1.0);
  // Numbers continue past the rings behind the bank, so with 2 channels number 2 is the first ring
  // in front of it. Asking for it creates that set, which starts out as zeros.
  rig.frame.getAnalyserSamples(samples.data(), 1024, 2);
  EXPECT_EQ(samples, std::vector<double>(1024, 0.0));
  EXPECT_TRUE(rig.frame.hasPreRings());

  // 10000 samples overrun the ring of 8192, so the oldest one left is input sample 10000 - 8192 =
  // 1808.
  const Signal in = noise(2, 10000, 8);
  processStream<double>(rig.frame, in, {3000});
  // The newest samples, oldest first, across the ring's wrap: before the equaliser the input, after it
  // the bank's output.
  std::vector<double> ring(8192);
  for (int ch = 0; ch < 2; ++ch) {
    rig.frame.getAnalyserSamples(ring.data(), 8192, 2 + ch);
    for (int i = 0; i < 8192; ++i) ASSERT_EQ(ring[i], in[ch][10000 - 8192 + i]) << i;
    rig.frame.getAnalyserSamples(ring.data(), 8192, ch);
    for (int i = 0; i < 8192; ++i) ASSERT_EQ(ring[i], in[ch][10000 - 8192 + i] * 0.5) << i;
  }
  // A shorter request takes the newest samples and not the start of the ring: 3 samples are input
  // 9997 to 9999.
  rig.frame.getAnalyserSamples(samples.data(), 3, 0);
  EXPECT_EQ(samples[2], in[0][9999] * 0.5);
  EXPECT_EQ(samples[0], in[0][9997] * 0.5);
}

TEST(BlockFrameAnalyser, AsksOutsideTheRingsGiveZerosAndStayInBounds) {
  Rig rig(2);
  // More than the 8192 slots of a ring, so every slot behind the bank holds 0.25 and a zero can
  // only come from the request itself.
  processStream<double>(rig.frame, constant(2, 9000, 0.25), {1024});
  struct Case {
    int channel;
    int count;
    // Says that the number names an existing ring, not that the ring holds signal: number 10 is
    // valid, yet its ring is still all zeros.
    bool data;
  };
  const Case cases[] = {
      {0, 8192, true},      {1, 100, true},
      {-1, 100, false},     {2 + 5, 100, false},  // set two has 2 channels
      {15, 100, false},     {2 + 8, 100, true},   // 10 is pre channel 0 (mod 8)
      {1 << 30, 50, false}, {0, 9000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channel << " " << c.count);
    std::vector<double> dest(static_cast<std::size_t>(c.count), -1.0);
    rig.frame.getAnalyserSamples(dest.data(), c.count, c.channel);
    // A request longer than the ring fills its first 8192 entries and leaves zeros behind them, so
    // 9000 ends in 808 zeros.
    const int filled = std::min(c.count, BlockFrame::kRingSize);
    for (int i = 0; i < c.count; ++i) {
      // The pre rings came into being with the first ask above and have seen nothing since.
      const double expected = (c.data && i < filled && c.channel < 2) ? 0.25 : 0.0;
      ASSERT_EQ(dest[i], expected) << i;
    }
  }
  // A count of 0 must not touch the destination, and a null destination must simply return.
  double untouched = -1.0;
  rig.frame.getAnalyserSamples(&untouched, 0, 0);
  rig.frame.getAnalyserSamples(nullptr, 100, 0);
  EXPECT_EQ(untouched, -1.0);
}

TEST(BlockFrameAnalyser, WriteAnalyserRingWrapsAndWritesZerosWithoutASource) {
  struct Case {
    std::int32_t position;
    std::int32_t n;
    bool source;
    // The position for the next write, wrapped into the ring: 8190 + 5 = 8195 gives 3. Start
    // positions wrap as well, so -1 begins at 8191 and 8196 at 4.
    std::int32_t answer;
    std::vector<int> written;  // ring indices written, in order
  };
  const Case cases[] = {
      {8190, 5, true, 3, {8190, 8191, 0, 1, 2}},
      {10, 3, false, 13, {10, 11, 12}},
      {-1, 2, true, 1, {8191, 0}},
      {100, 0, true, 100, {}},
      {8192 + 4, 1, true, 5, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    std::vector<double> ring(8192, -1.0);
    const double source[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(BlockFrame::writeAnalyserRing(ring.data(), c.source ? source : nullptr, c.position, c.n),
              c.answer);
    // Slots that were not written keep their -1, so the comparison of whole rings also catches a
    // write outside the expected range.
    std::vector<double> expected(8192, -1.0);
    for (std::size_t i = 0; i < c.written.size(); ++i) expected[c.written[i]] = c.source ? source[i] : 0.0;
    EXPECT_EQ(ring, expected);
  }
}

// ---- Buffers -------------------------------------------------------------------------------------------

TEST(BlockFramePrepare, OnlyAnotherChannelCountOrALongerBlockRebuilds) {
  struct Case {
    int blockSize;
    int channels;
    bool rebuilds;
  };
  // Compared with the 1024 samples and 2 channels that Rig prepares. A shorter block fits the
  // present buffers and changes nothing, except a size of 0, which does rebuild.
  const Case cases[] = {
      {1024, 2, false}, {512, 2, false}, {2048, 2, true}, {1024, 3, true}, {0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blockSize << " " << c.channels);
    Rig rig(2);
    processStream<double>(rig.frame, constant(2, 500, 0.5), {500});
    rig.frame.prepareBuffers(c.blockSize, c.channels);
    EXPECT_EQ(rig.frame.getRingChannels(), c.channels);
    // A request that was not needed leaves the old size in place: after asking for 512 the frame
    // still reports 1024.
    EXPECT_EQ(rig.frame.getBlockSize(), c.rebuilds ? c.blockSize : 1024);
    // The ring's content tells a rebuild from a kept buffer: the last 0.5 is still there if
    // nothing was rebuilt, and fresh rings read 0.0.
    double newest = -1.0;
    rig.frame.getAnalyserSamples(&newest, 1, 0);
    EXPECT_EQ(newest, c.rebuilds ? 0.0 : 0.5);
  }
}

TEST(BlockFramePrepare, TheRingsBeforeTheEqualiserSurviveARebuild) {
  Rig rig(2);
  double sample = -1.0;
  rig.frame.getAnalyserSamples(&sample, 1, 2);
  rig.frame.prepareBuffers(1024, 4);
  EXPECT_TRUE(rig.frame.hasPreRings());
  processStream<double>(rig.frame, constant(4, 50, 0.125), {50});
  // Rebuilding for 4 channels moves the set in front of the bank from number 2 to number 4, so its
  // last channel is now 4 + 3 = 7.
  rig.frame.getAnalyserSamples(&sample, 1, 4 + 3);
  EXPECT_EQ(sample, 0.125);
}

// Passing through means an exact copy of the input. The bank's gain of 3 would show in any sample
// it had touched, and its piece count confirms that it was not called. Fewer channels than
// prepared count as a misfit just as more do.
TEST(BlockFramePrepare, BlocksTheBuffersDoNotFitPassThrough) {
  struct Case {
    const char* name;
    int preparedBlock;
    int preparedChannels;
    int blockChannels;
  };
  const Case cases[] = {
      {"more channels than prepared", 1024, 2, 4},
      {"fewer channels than prepared", 1024, 4, 2},
      {"everything freed", 0, 0, 2},
      {"no work buffers", 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBank bank;
    bank.gain = 3.0;
    BlockFrame frame(bank);
    frame.prepareBuffers(c.preparedBlock, c.preparedChannels);
    const Signal in = noise(c.blockChannels, 2000, 12);
    EXPECT_EQ(processStream<double>(frame, in, {2000}), in);
    EXPECT_EQ(bank.pieceCount, 0);
  }
}

// The inputs are nonzero and the outputs start at zero, so a write by any of the refused calls
// would show, including one to the valid first output beside the missing second.
TEST(BlockFramePrepare, MismatchedOrMissingChannelsLeaveTheOutputsAlone) {
  Rig rig(2);
  float a[8] = {1, 1, 1, 1, 1, 1, 1, 1}, b[8] = {2, 2, 2, 2, 2, 2, 2, 2};
  float outA[8] = {}, outB[8] = {};
  float* inputs[] = {a, b};
  float* outputs[] = {outA, outB};
  float* missing[] = {outA, nullptr};
  // Cleared first, so that the mark checked below must come from the refused calls and not from an
  // earlier test in the same process.
  clearAudioProcessed();
  rig.frame.processReplacing(inputs, outputs, 1, 2, 8);   // counts differ
  rig.frame.processReplacing(inputs, missing, 2, 2, 8);   // a missing output
  rig.frame.processReplacing(nullptr, outputs, 2, 2, 8);  // no inputs at all
  rig.frame.processReplacing(inputs, outputs, 2, 2, 0);   // nothing to do
  rig.frame.processReplacing(inputs, outputs, 2, 2, -4);
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(outA[k] == 0.0f && outB[k] == 0.0f);
  EXPECT_TRUE(hasAudioBeenProcessed());  // every block entry marks the process as running
  // The same arrays with matching counts do produce output, so the zeros above come from the
  // refusals and not from a frame that does nothing.
  rig.frame.processReplacing(inputs, outputs, 2, 2, 8);
  EXPECT_EQ(outB[7], 2.0f);
}

// ---- Real time -----------------------------------------------------------------------------------------

TEST(BlockFrameRealtime, TheBlockEntriesNeverAllocate) {
  Rig rig(4);
  // The fake bank allocates its delay lines here, before the watch starts, so that its processing
  // adds nothing to the count.
  rig.bank.setDelay(4096, 4);
  rig.frame.setMidSidePairMask(3);
  rig.frame.setBallistics(1, 44100.0);
  double probe;
  rig.frame.getAnalyserSamples(&probe, 1, 4);  // the rings before the equaliser too
  const Signal in = noise(4, 20000, 13);
  // The host buffers of processStream are made outside the watched calls.
  std::vector<std::vector<float>> floats(4, std::vector<float>(5000)), floatsOut = floats;
  std::vector<std::vector<double>> doubles(4, std::vector<double>(5000)), doublesOut = doubles;
  std::vector<float*> fi, fo;
  std::vector<double*> di, dout;
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 5000; ++k) floats[c][k] = static_cast<float>(doubles[c][k] = in[c][k]);
    fi.push_back(floats[c].data());
    fo.push_back(floatsOut[c].data());
    di.push_back(doubles[c].data());
    dout.push_back(doublesOut[c].data());
  }
  // Allocations are counted only while the flag is up; this also drops anything left from earlier
  // use of the counter.
  gAllocationsInsideBlock = 0;
  const int sizes[] = {5000, 1, 1024, 2500, 333};
  // The moduli differ so that the settings meet in changing combinations: bypass every third
  // round, solo in rounds 0, 7 and 14, the meter position alternating, and gain targets from 0 to
  // 1 that keep ramps running.
  for (int round = 0; round < 20; ++round) {
    rig.bank.bypass = round % 3 == 0;
    rig.frame.setMeterPrePost(round % 2 == 0);
    rig.frame.setChannelGain(round % 4, round % 5 * 0.25);
    rig.frame.setSoloChannelMask(round % 7 == 0 ? 4 : 0);
    const int n = sizes[round % 5];
    // Raised around the two block entries alone; the setters above run on their own and may
    // allocate without being counted.
    tlInsideBlock = true;
    rig.frame.processReplacing(fi.data(), fo.data(), 4, 4, n);
    rig.frame.processDoubleReplacing(di.data(), dout.data(), 4, 4, n);
    tlInsideBlock = false;
  }
  EXPECT_EQ(gAllocationsInsideBlock.load(), 0);
  // The watch itself works.
  static void* volatile sink;
  // A count of 0 would also result if the replaced operators were not in use, so one deliberate
  // allocation must raise it to 1. The volatile sink keeps its result in use.
  tlInsideBlock = true;
  sink = ::operator new(16);
  tlInsideBlock = false;
  ::operator delete(sink);
  EXPECT_EQ(gAllocationsInsideBlock.load(), 1);
}

}  // namespace
