// MIDI and blocks on an audio thread while the user-interface thread ticks, edits and reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "test_plug_support.h"

using plugtest::PlugTest;

TEST_F(PlugTest, AudioThreadMidiAgainstTimerAndEdits) {
  auto plug = make();
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<float> buffer(256);
    float* channels[2] = {buffer.data(), buffer.data()};
    MidiEvent events[2];
    Event* list[2] = {reinterpret_cast<Event*>(&events[0]), reinterpret_cast<Event*>(&events[1])};
    EventList block{2, list};
    for (int n = 0; !stop.load() || n < 200; ++n) {
      events[0].data[0] = 0x90;
      events[0].data[1] = static_cast<std::uint8_t>(48 + n % 25);
      events[0].data[2] = 100;
      events[1].data[0] = 0xE0;
      events[1].data[1] = static_cast<std::uint8_t>(n % 128);
      events[1].data[2] = static_cast<std::uint8_t>((n * 7) % 128);
      plug->processEvents(&block);
      plug->processReplacing(channels, channels, 256);
      (void)plug->getChannelGain(n % 8);
      blocks.fetch_add(1);
    }
  });
  for (int i = 0; i < 300; ++i) {
    UiLoop::get().advanceBy(10);
    plug->setParameterAutomated(bandParam(i % kMaxBands, kBandGain), float(i % 100) / 100.0f);
    plug->endEdit(bandParam(i % kMaxBands, kBandGain));
    const float n = plug->getParameter(bandParam(0, kBandFrequency));
    const float hz = plug->normalisedToValue(bandParam(0, kBandFrequency), n);
    EXPECT_GT(hz, 0.0f);
  }
  stop.store(true);
  audio.join();
  UiLoop::get().advanceBy(10);
  EXPECT_FALSE(plug->isTranspositionPending());
  EXPECT_GE(blocks.load(), 200);
  // The last factor the audio thread handed over is the one the filters use.
  const double factor = plug->getMidiFrequencyFactor();
  EXPECT_NEAR(plug->getDspSettings().bands[0].frequency, std::min(22000.0, std::max(10.0, 80.0 * factor)),
              0.01);
}

// The host's audio thread runs blocks of both precisions while the user-interface thread changes what the
// buffers depend on (mode and so latency, bypass, resume, rate) and reads the meters and rings.
TEST_F(PlugTest, BlocksAgainstModeLatencyAndBufferChanges) {
  auto plug = make();
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    std::vector<float> left(700), right(700);
    std::vector<double> dl(300), dr(300);
    float* channels[2] = {left.data(), right.data()};
    double* doubles[2] = {dl.data(), dr.data()};
    for (int n = 0; !stop.load() || n < 100; ++n) {
      for (std::size_t i = 0; i < left.size(); ++i) left[i] = right[i] = (n + i) % 50 == 0 ? 0.5f : 0.0f;
      plug->processReplacing(channels, channels, 700);
      plug->processDoubleReplacing(doubles, doubles, 300);
      for (float v : left) finite.store(finite.load() && std::isfinite(v));
      blocks.fetch_add(1);
    }
  });
  std::vector<double> ring(1024);
  for (int i = 0; i < 24; ++i) {
    setValue(*plug, kMode, float(i % 2));
    plug->updateDsp(true);
    plug->onTimer();  // the latency and with it the bypass delay
    plug->setBypass(i % 3 == 0);
    plug->getAnalyserSamples(ring.data(), 1024, i % 4);  // 2 and 3: before the equaliser
    (void)plug->getChannelMeter(i);
    (void)plug->getMasterMeter(i);
    if (i % 8 == 7) {
      plug->setSampleRate(i % 16 == 7 ? 48000.0f : 44100.0f);
      plug->resume();
    }
  }
  stop.store(true);
  audio.join();
  EXPECT_GE(blocks.load(), 100);
  EXPECT_TRUE(finite.load());
}
