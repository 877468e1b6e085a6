// The render callback on its own thread, as a host runs it, while the host's main thread automates,
// switches modes and lengths, bypasses and runs the idle, and a view thread reads the meters and analyser
// rings. Nothing inside the render calls allocates, frees, locks or writes; under ThreadSanitizer the
// hand-overs between the threads are checked too.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "test_audio_thread_realtime.h"

namespace {

using realtime::Instance;

TEST(AudioThreadRealtimeConcurrency, RenderThreadBesideHostAndViewThreads) {
  Instance a;
  ASSERT_EQ(a.initResult, AAX_SUCCESS);
  Plug& plug = a.plug();
  for (int b = 0; b < 6; ++b) {
    a.automate(bandParam(b, kBandState), 2);
    a.automate(bandParam(b, kBandType), static_cast<float>(1 + b));
    a.automate(bandParam(b, kBandFrequency), 100.0f * static_cast<float>(b + 1));
    a.automate(bandParam(b, kBandGain), 0.4f);
  }
  for (int ch = 0; ch < a.channels; ++ch)
    for (int t = 0; t < Instance::kMaxFrames; ++t)
      a.in[ch][t] = 0.5f * std::sin(0.021f * static_cast<float>(t * (ch + 1)));
  realtime::counts.allocations = 0;
  realtime::counts.frees = 0;
  realtime::counts.locks = 0;
  realtime::counts.io = 0;

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    const std::int32_t sizes[] = {64, 256, 1024, 2048, 100};
    AAX_CMidiPacket packets[1];
    for (int block = 0; !stop.load() || block < 200; ++block) {
      // The host fills the MIDI stream on the audio thread, just before the render call.
      if (block % 7 == 0) {
        packets[0] = {0, 3, {0x90, static_cast<std::uint8_t>(50 + block % 20), 90, 0}, false};
        a.midi.setPackets(packets, 1);
      } else {
        a.midi.setPackets(nullptr, 0);
      }
      a.render(sizes[block % std::size(sizes)]);
      for (int ch = 0; ch < a.channels; ++ch)
        for (int t = 0; t < a.frames; ++t)
          if (!std::isfinite(a.out[ch][t])) finite = false;
      blocks.fetch_add(1);
    }
  });
  std::thread view([&] {
    std::vector<double> ring(BlockFrame::kRingSize);
    while (!stop.load()) {
      for (int ch = 0; ch < 2 * a.channels; ++ch) plug.getAnalyserSamples(ring.data(), 4096, ch);
      (void)plug.getChannelMeter(0);
      (void)plug.getMasterMeter(1);
      (void)plug.getClipFlag();
      std::this_thread::yield();
    }
  });

  struct Change {
    std::int32_t index;
    float units;
  };
  const Change changes[] = {{kParallel, 1}, {kMode, 1},     {kIRLength, 1}, {kIRPhase, 0},  {kIRLength, 0},
                            {kMode, 0},     {kDPlusLen, 2}, {kMsState, 1},  {kDPlusLen, 0}, {kParallel, 0}};
  for (int round = 0; round < 40; ++round) {
    const Change& c = changes[round % std::size(changes)];
    a.automate(c.index, c.units);
    a.automate(bandParam(round % 6, kBandGain), 0.1f * static_cast<float>(round % 9) - 0.4f);
    a.automate(kBypass, round % 8 == 3 ? 1.0f : 0.0f);
    a.parameters->UpdateParameterNormalizedValue(kMasterBypassID, round % 10 == 5 ? 1.0 : 0.0,
                                                 AAX_EUpdateSource::Parameter);
    plug.setMeterPrePost(round % 4 == 0);
    plug.onTimer();
    const int seen = blocks.load();
    while (blocks.load() < seen + 3) std::this_thread::yield();
  }
  stop = true;
  audio.join();
  view.join();

  EXPECT_TRUE(finite.load());
  EXPECT_EQ(realtime::counts.allocations.load(), 0) << "allocations inside render calls";
  EXPECT_EQ(realtime::counts.frees.load(), 0) << "frees inside render calls";
  EXPECT_EQ(realtime::counts.locks.load(), 0) << "mutex locks inside render calls";
  EXPECT_EQ(realtime::counts.io.load(), 0) << "file writes or opens inside render calls";
}

}  // namespace
