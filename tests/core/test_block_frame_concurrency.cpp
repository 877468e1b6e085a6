// The block frame under three threads at once: the audio thread processing, a view reading rings and
// meters (its first ask brings the rings before the equaliser into being), and the update side rebuilding
// buffers, switching bypass and resetting. Run under ThreadSanitizer by make test-tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "BlockFrameTestRig.h"
#include "core/BlockFrame.h"

namespace {

TEST(BlockFrameConcurrency, RebuildsAndViewsNeverDisturbTheAudio) {
  FakeBank bank;  // flat: whatever the frame does with its buffers, the output must be the input
  BlockFrame frame(bank);
  frame.prepareBuffers(1024, 2);
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> audioFaithful{true};
  std::atomic<bool> ringsInRange{true};

  std::thread audio([&] {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> inL(3000), inR(3000), outL(3000), outR(3000);
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    while (!stop.load()) {
      const int n = 1 + static_cast<int>(random() % 3000);
      for (int k = 0; k < n; ++k) {
        inL[k] = dist(random);
        inR[k] = dist(random);
      }
      frame.processReplacing(inputs, outputs, 2, 2, n);
      for (int k = 0; k < n; ++k)
        if (std::fabs(outL[k] - inL[k]) > 1e-6f || std::fabs(outR[k] - inR[k]) > 1e-6f) audioFaithful = false;
      blocks.fetch_add(1);
    }
  });

  std::thread view([&] {
    std::vector<double> samples(8192);
    int channel = 0;
    while (!stop.load()) {
      frame.getAnalyserSamples(samples.data(), 8192, channel);
      for (double x : samples)
        if (!(std::fabs(x) <= 2.0)) ringsInRange = false;  // mid/side: up to L + R
      channel = (channel + 1) % 6;
      (void)frame.getChannelMeter(channel);
      (void)frame.getMasterMeter(channel);
      if (frame.getClipFlag()) frame.setClipFlag(false);
    }
  });

  const std::int32_t identity[] = {0, 1};
  for (int step = 0; step < 300; ++step) {
    switch (step % 6) {
      case 0:
        frame.prepareBuffers(2048, 2);
        break;
      case 1:
        frame.prepareBuffers(1024, 2);
        break;  // nothing: it fits
      case 2:
        bank.bypass = step % 12 == 2;  // the bank has no latency: bypassed, the input passes as it is
        break;
      case 3:
        frame.resetState();
        break;
      case 4:
        frame.prepareBuffers(1024, 1 + step % 3);
        break;  // other counts pass through meanwhile
      default:
        frame.prepareBuffers(1024, 2);
        break;
    }
    frame.setMidSidePairMask(step % 2);
    frame.setChannelGain(step % 2, 1.0);
    frame.setHostChannelMap(identity, 2);
    frame.setMeterPrePost(step % 4 < 2);
    frame.setBallistics(step % 4, 48000.0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  while (blocks.load() < 50) std::this_thread::yield();
  stop = true;
  audio.join();
  view.join();

  EXPECT_TRUE(audioFaithful.load());
  EXPECT_TRUE(ringsInRange.load());
  EXPECT_TRUE(frame.hasPreRings());
}

}  // namespace
