#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "dsp/EQBank.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;

std::unique_ptr<EQBank> makeBank(int length) {
  auto bank = std::make_unique<EQBank>(length, 32, 64, 2);
  bank->setSampleRate(kRate);
  bank->setBandBypass(0, 0, -1);
  bank->setBandType(kBandPeak, 0, -1);
  bank->setBandFrequency(1500.0f, 0, -1);
  bank->setBandGain(8.0f, 0, -1);
  bank->setBandQ(1.0f, 0, -1);
  return bank;
}

// The audio thread runs the bank and, in lockstep on the same input, a reference bank that never
// changes; it notes the first block where the two differ. The updating thread meanwhile designs new
// kernels: every block the audio finished before that design returned must still be the reference's.
struct Race {
  EQBank& bank;
  EQBank& reference;
  std::atomic<int> blocks{0};
  std::atomic<int> firstDifferent{-1};
  std::atomic<bool> finite{true};
  std::atomic<bool> stop{false};

  void audio() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> a(2 * kBlock), b(2 * kBlock);
    for (int n = 0; !stop.load(); ++n) {
      for (double& v : a) v = u(rng);
      b = a;
      double* pa[2] = {a.data(), a.data() + kBlock};
      double* pb[2] = {b.data(), b.data() + kBlock};
      bank.process(pa, kBlock, 2);
      reference.process(pb, kBlock, 2);
      for (double v : a) {
        if (!std::isfinite(v)) finite.store(false);
      }
      if (firstDifferent.load() < 0 && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) != 0)
        firstDifferent.store(n);
      blocks.store(n + 1);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
};

void expectUnchangedWhileDesigning(EQBank& bank, EQBank& reference, const std::function<void()>& change) {
  Race race{bank, reference};
  std::thread audio([&] { race.audio(); });
  while (race.blocks.load() < 20) std::this_thread::yield();
  const int before = race.blocks.load();
  change();
  const int returned = race.blocks.load();
  // Let the new kernels arrive, then stop.
  while (race.blocks.load() < returned + 20) std::this_thread::yield();
  race.stop.store(true);
  audio.join();
  EXPECT_TRUE(race.finite.load());
  EXPECT_GT(returned - before, 0) << "the design was too quick to overlap any block";
  // The block in flight when the design returned may already have the new kernels.
  const int first = race.firstDifferent.load();
  EXPECT_GE(first, returned - 1) << "the audio changed while the kernels were being designed";
  EXPECT_GE(first, 0) << "the new kernels never arrived";
}

}  // namespace

TEST(BankImpulseConcurrency, RecursiveKeepsPlayingWhileTheFirstKernelsAreDesigned) {
  auto bank = makeBank(65536);
  auto reference = makeBank(65536);
  bank->setMode(0);
  reference->setMode(0);
  expectUnchangedWhileDesigning(*bank, *reference, [&] {
    bank->setWindowType(kWindowHann);
    bank->setMode(5);
  });
  EXPECT_EQ(bank->getLatency(), 32768);
}

TEST(BankImpulseConcurrency, OldKernelsKeepPlayingWhileANewLengthIsDesigned) {
  auto bank = makeBank(2048);
  auto reference = makeBank(2048);
  bank->setMode(5);
  reference->setMode(5);
  expectUnchangedWhileDesigning(*bank, *reference, [&] {
    bank->setImpulseLength(131072);
    bank->setMode(5);
  });
  EXPECT_EQ(bank->getLatency(), 65536);
}

// Modes, lengths, linking and band settings changing under a running audio thread: every sample stays
// finite and the sets handed over are freed only once the audio has let go of them (sanitisers).
TEST(BankImpulseConcurrency, ReconfigurationUnderRunningAudio) {
  auto bank = makeBank(1024);
  auto reference = makeBank(1024);
  Race race{*bank, *reference};
  std::thread audio([&] { race.audio(); });
  const int modes[] = {5, 3, 1, 4, 0, 2, 6, 5};
  const int lengths[] = {1024, 4096, 2048};
  for (int round = 0; round < 24; ++round) {
    bank->setBandGain(static_cast<float>(round % 7) - 3.0f, 0, -1);
    bank->setLinked(round % 3 == 0);
    if (round % 4 == 1) bank->setImpulseLength(lengths[round % 3]);
    if (round % 5 == 2) bank->setCompensationLength(round % 2 ? 32 : 128);
    bank->setMode(modes[round % 8]);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  race.stop.store(true);
  audio.join();
  EXPECT_TRUE(race.finite.load());
}
