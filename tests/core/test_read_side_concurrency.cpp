// The editor's read side against a host that changes what it copies: a view thread reads curves,
// impulses, routing and settings while the host thread automates bands, switches the mode and the
// impulse length, and resumes with another channel count (which rebuilds the bank's filters).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "test_plug_support.h"

using plugtest::PlugTest;

TEST_F(PlugTest, ReadSideAgainstAutomationModeLengthAndChannelChanges) {
  auto plug = make();
  // Eight enabled bands with gains alternating between 0.3 and 0.8 give the curves something to
  // compute, and the forced update applies them before the view thread starts.
  for (int b = 0; b < 8; ++b) {
    plug->setParameter(bandParam(b, kBandState), 1.0f);
    plug->setParameter(bandParam(b, kBandGain), b % 2 ? 0.8f : 0.3f);
  }
  plug->updateDsp(true);

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> impulses{0};
  std::atomic<bool> sound{true};
  std::thread view([&] {
    constexpr int kPoints = 300;
    std::vector<double> hz(kPoints), am(kPoints), ap(kPoints), dm(kPoints), dp(kPoints);
    // Logarithmic spacing over three decades: i = 0 gives 20 Hz and i = 299 gives 20 * 1000 =
    // 20000 Hz.
    for (int i = 0; i < kPoints; ++i) hz[i] = 20.0 * std::pow(1000.0, i / (kPoints - 1.0));
    Plug::ImpulseCopy impulse;
    bool ok = true;
    // Runs until told to stop, but for at least 50 rounds even if the host loop finishes first.
    for (int n = 0; !stop.load() || n < 50; ++n) {
      // Cycles through channels 0 to 7 whatever the current count is, so channels beyond it are
      // asked for too.
      const int channel = n % 8;
      plug->getBankCurves(channel, hz.data(), kPoints, {am.data(), ap.data(), dm.data(), dp.data()});
      for (int i = 0; i < kPoints; ++i)
        ok = ok && std::isfinite(am[i]) && std::isfinite(dm[i]) && am[i] >= 0.0;
      plug->getBandCurves(n % kMaxBands, channel, hz.data(), kPoints, true, {am.data(), nullptr, dm.data()});
      for (int i = 0; i < kPoints; ++i) ok = ok && std::isfinite(am[i]) && std::isfinite(dm[i]);
      if (plug->getImpulseCopy(channel, impulse)) {
        impulses.fetch_add(1);
        const int length = impulse.length;
        // The mask test accepts powers of two only: 4096 & 4095 is 0, while 5000 & 4999 is not.
        // With the size checks below it would expose a copy taken halfway through a length change.
        ok = ok && length >= 1024 && length <= 262144 && (length & (length - 1)) == 0;
        ok = ok && impulse.impulse.size() == static_cast<size_t>(length) &&
             impulse.window.size() == static_cast<size_t>(length);
      } else {
        // The same object is reused each round, so a failed copy must also empty what the last one
        // left.
        ok = ok && impulse.length == 0 && impulse.impulse.empty();
      }
      const Routing routing = plug->getRouting();
      ok = ok && routing.groupNameCount >= 0 && routing.groupNameCount <= kNumGroups;
      (void)plug->getDspSettings();
      reads.fetch_add(1);
    }
    sound.store(ok);
  });

  const std::int32_t counts[] = {2, 6, 1, 8, 3};
  for (int i = 0; i < 40; ++i) {
    const int band = i % 8;
    plug->beginEdit(bandParam(band, kBandGain));
    plug->setParameterAutomated(bandParam(band, kBandGain), float(i % 10) / 10.0f);
    plug->endEdit(bandParam(band, kBandGain));
    plug->setParameter(bandParam(band, kBandFrequency), float(i % 7) / 7.0f);
    setValue(*plug, kMode, float(i % 3 == 0));
    setValue(*plug, kIRLength, float(i % 3));
    plug->updateDsp(true);
    // True for i = 4, 9, up to 39, so there are eight resumes, with 2, 6, 1, 8, 3, 2, 6 and 1
    // channels.
    if (i % 5 == 4) {
      const std::int32_t channels = counts[(i / 5) % 5];
      plug->getEffectRecord()->numInputs = channels;
      plug->getEffectRecord()->numOutputs = channels;
      plug->resume();
    }
  }
  // Must come before the join, as the view loop ends only once this is set.
  stop.store(true);
  view.join();
  EXPECT_GE(reads.load(), 50);
  // Without one successful copy the impulse checks would have passed untested.
  EXPECT_GT(impulses.load(), 0);
  EXPECT_TRUE(sound.load());
}
