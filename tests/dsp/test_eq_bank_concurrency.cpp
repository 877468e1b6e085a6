#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "dsp/EQBank.h"
#include "test_eq_bank_filter.h"

namespace {

// The audio thread runs blocks while another thread keeps changing bands, arrangement and mode, as the
// effect's update does. Every block must see whole sets (finite output, no race for the sanitizer), and
// once the changes stop the output is what the last settings design.
TEST(EQBankConcurrency, BlocksRunWhileTheBankIsRedesigned) {
  constexpr int kChannels = 4, kBlock = 256;
  auto bank = banktest::makeBank(kChannels);
  for (int b = 0; b < 8; ++b) banktest::setBand(*bank, b, kBandPeak, 200.0f * (b + 1), 3.0f, 1.0f);
  bank->setMode(0);

  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<std::vector<double>> buffers(kChannels, std::vector<double>(kBlock));
    std::vector<double*> pointers(kChannels);
    double phase = 0.0;
    while (!stop.load()) {
      for (int c = 0; c < kChannels; ++c) {
        for (double& v : buffers[c]) v = 0.25 * std::sin(phase += 0.01);
        pointers[c] = buffers[c].data();
      }
      bank->process(pointers.data(), kBlock, kChannels);
      for (auto& ch : buffers) {
        for (double v : ch) {
          if (!std::isfinite(v)) finite = false;
        }
      }
      blocks.fetch_add(1);
    }
  });

  for (int i = 0; i < 400; ++i) {
    const int band = i % 8;
    bank->setBandGain(static_cast<float>((i * 7) % 13) - 6.0f, band, -1);
    bank->setBandType(i % 5 == 0 ? kBandLowPass : kBandPeak, band, -1);
    bank->setBandOrder(2 + 2 * (i % 4), band, -1);
    bank->setBandBypass(i % 11 == 0 ? 1 : 0, band, 1 << (i % kChannels));
    bank->setParallelMode(i % 3);
    bank->setLinked(i % 2 == 0);
    bank->setMode(0);
    if (i % 16 == 0) std::this_thread::yield();
  }
  while (blocks.load() < 50) std::this_thread::yield();
  stop = true;
  audio.join();
  EXPECT_TRUE(finite.load());

  // The last design reaches the audio side whole: after the ramps, an impulse gives the designed
  // response.
  std::vector<std::vector<double>> x(kChannels, std::vector<double>(8192, 0.0));
  std::vector<double*> p(kChannels);
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < kChannels; ++c) p[c] = x[c].data();
    bank->process(p.data(), 2048, kChannels);
  }
  for (int c = 0; c < kChannels; ++c) {
    x[c].assign(8192, 0.0);
    x[c][0] = 1.0;
    p[c] = x[c].data();
  }
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < kChannels; ++c) p[c] = x[c].data() + 2048 * k;
    bank->process(p.data(), 2048, kChannels);
  }
  for (int c = 0; c < kChannels; ++c) {
    double energy = 0.0;
    for (double v : x[c]) energy += v * v;
    // Parseval against the digital magnitude the bank reports, on a coarse grid.
    double expected = 0.0;
    const int bins = 4096;
    for (int k = 0; k < bins; ++k) {
      const double m = bank->getDigitalMagnitude(static_cast<float>((k + 0.5) * 24000.0 / bins), c);
      expected += m * m;
    }
    expected /= bins;
    EXPECT_NEAR(energy, expected, 0.02 * expected) << "channel " << c;
  }
}

}  // namespace
