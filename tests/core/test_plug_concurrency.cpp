// MIDI and blocks on an audio thread while the user-interface thread ticks, edits and reads.
#include <gtest/gtest.h>

#include <atomic>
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
