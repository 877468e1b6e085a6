// The render callback of the real equaliser, block after block, while a host thread automates, switches
// modes and lengths, bypasses and sends MIDI, and a view thread reads the meters and analyser rings:
// inside the render calls nothing is allocated or freed, no mutex is taken and no file is touched.
#include "test_audio_thread_realtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using realtime::Instance;

struct Step {
  int firstBlock;
  std::int32_t index;
  float units;
};

void expectNothingOnTheAudioThread() {
  EXPECT_EQ(realtime::counts.allocations.load(), 0) << "allocations inside render calls";
  EXPECT_EQ(realtime::counts.frees.load(), 0) << "frees inside render calls";
  EXPECT_EQ(realtime::counts.locks.load(), 0) << "mutex locks inside render calls";
  EXPECT_EQ(realtime::counts.io.load(), 0) << "file writes or opens inside render calls";
}

void resetCounts() {
  realtime::counts.allocations = 0;
  realtime::counts.frees = 0;
  realtime::counts.locks = 0;
  realtime::counts.io = 0;
}

// A few bands of every kind, some on one channel only, so that stereo is not always linked.
void setUpBands(Instance& a) {
  const float types[] = {1, 2, 3, 4, 5, 6, 1, 1};
  for (int b = 0; b < 8; ++b) {
    a.automate(bandParam(b, kBandState), 2);
    a.automate(bandParam(b, kBandType), types[b]);
    a.automate(bandParam(b, kBandFrequency), 60.0f * static_cast<float>(b + 1) * static_cast<float>(b + 1));
    a.automate(bandParam(b, kBandGain), b % 2 ? 0.5f : -0.4f);
    a.automate(bandParam(b, kBandQ), 1.5f);
  }
  a.automate(bandParam(6, kBandGroups), 1);
}

TEST(AudioThreadRealtime, RenderCallsAllocateLockAndWriteNothing) {
  for (const AAX_EStemFormat format : {AAX_StemFormat_Stereo, AAX_StemFormat_Mono}) {
    SCOPED_TRACE(format == AAX_StemFormat_Mono ? "mono" : "stereo");
    Instance a(format);
    ASSERT_EQ(a.initResult, AAX_SUCCESS);
    Plug& plug = a.plug();
    setUpBands(a);
    for (int ch = 0; ch < a.channels; ++ch)
      for (int t = 0; t < Instance::kMaxFrames; ++t)
        a.in[ch][t] = 0.5f * std::sin(0.013f * static_cast<float>(t * (ch + 1))) +
                      ((t * 7919 + ch * 31) % 97 == 0 ? 0.9f : 0.0f);

    // What the host changes, and from which block on: recursive serial and parallel, an impulse-response
    // mode at several lengths and phases, the compensated mode, back to recursive, mid/side.
    const Step steps[] = {
        {60, kParallel, 1},  {120, kParallel, 2}, {160, kParallel, 0}, {180, kMode, 1},
        {240, kIRLength, 1}, {270, kIRPhase, 0},  {300, kIRLength, 0}, {330, kIRPhase, 2},
        {360, kMode, 0},     {400, kDPlusLen, 3}, {440, kDPlusLen, 0}, {460, kMsState, 1},
        {520, kParallel, 1}, {560, kMsState, 8},  {580, kMode, 1},     {620, kMode, 0},
    };
    const std::int32_t sizes[] = {64, 128, 511, 1024, 2048, 1, 333};

    std::atomic<bool> stop{false};
    std::thread view([&] {
      std::vector<double> ring(BlockFrame::kRingSize);
      float sink = 0.0f;
      while (!stop.load()) {
        for (int ch = 0; ch < 2 * a.channels; ++ch)
          plug.getAnalyserSamples(ring.data(), BlockFrame::kRingSize, ch);
        for (int ch = 0; ch < a.channels; ++ch) sink += plug.getChannelMeter(ch) + plug.getMasterMeter(ch);
        sink += plug.getClipFlag() ? 1.0f : 0.0f;
        std::this_thread::yield();
      }
      EXPECT_TRUE(std::isfinite(sink));
    });

    resetCounts();
    AAX_CMidiPacket packets[2];
    bool heard = false, sawImpulseMode = false, sawCompensation = false, sawMidSide = false;
    std::size_t next = 0;
    for (int block = 0; block < 660; ++block) {
      while (next < std::size(steps) && steps[next].firstBlock == block) {
        a.automate(steps[next].index, steps[next].units);
        ++next;
      }
      // Unforced updates every block: automation of a gain and a frequency.
      a.automate(bandParam(block % 8, kBandGain), 0.8f * std::sin(0.1f * static_cast<float>(block)));
      a.automate(bandParam((block + 3) % 8, kBandFrequency), 200.0f + 10.0f * static_cast<float>(block % 50));
      if (block % 9 == 0) {
        packets[0] = {0, 3, {0x90, static_cast<std::uint8_t>(48 + block % 24), 100, 0}, false};
        packets[1] = {5, 3, {0xE0, 0, static_cast<std::uint8_t>(block % 128), 0}, false};
        a.midi.setPackets(packets, 2);
      } else {
        a.midi.setPackets(nullptr, 0);
      }
      if (block % 50 == 25) a.automate(kBypass, 1);
      if (block % 50 == 35) a.automate(kBypass, 0);
      if (block % 70 == 10)
        a.parameters->UpdateParameterNormalizedValue(kMasterBypassID, 1.0, AAX_EUpdateSource::Parameter);
      if (block % 70 == 20)
        a.parameters->UpdateParameterNormalizedValue(kMasterBypassID, 0.0, AAX_EUpdateSource::Parameter);
      if (block % 30 == 0) plug.setMeterPrePost(block % 60 == 0);
      // The host's idle: the MIDI transposition, the latency and the deferred redesign.
      if (block % 5 == 0) plug.onTimer();

      a.render(sizes[block % std::size(sizes)]);
      const DspSettings settings = plug.getDspSettings();
      sawImpulseMode |= settings.impulseResponse && plug.getEffectRecord()->initialDelay > 0;
      sawCompensation |= settings.mode == 1;
      sawMidSide |= settings.pairMask != 0;

      for (int ch = 0; ch < a.channels; ++ch)
        for (int t = 0; t < a.frames; ++t) {
          ASSERT_TRUE(std::isfinite(a.out[ch][t])) << "block " << block;
          heard |= a.out[ch][t] != 0.0f;
        }
    }
    stop = true;
    view.join();

    EXPECT_EQ(next, std::size(steps));
    EXPECT_TRUE(heard);
    EXPECT_TRUE(sawImpulseMode) << "an impulse-response mode was designed and reported its latency";
    EXPECT_TRUE(sawCompensation);
    EXPECT_TRUE(sawMidSide);
    expectNothingOnTheAudioThread();
  }
}

// The counters themselves: what a render call would do is seen, the same outside a render call is not, and
// the project's own libraries reach the wrapped entries (a lock the effect takes is counted).
TEST(AudioThreadRealtime, CountersSeeWhatARenderCallDoes) {
  Instance a;
  resetCounts();
  delete new int(1);
  (void)a.plug().getDspSettings();
  expectNothingOnTheAudioThread();

  realtime::insideRender = true;
  delete new int(2);
  void* block = std::malloc(16);
  std::free(block);
  (void)a.plug().getDspSettings();
  realtime::insideRender = false;
  EXPECT_GE(realtime::counts.allocations.load(), 2);
  EXPECT_GE(realtime::counts.frees.load(), 2);
  EXPECT_GE(realtime::counts.locks.load(), 1) << "the effect's lock, taken in the core library";
}

}  // namespace
