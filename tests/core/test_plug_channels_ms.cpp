// Bands routed to the mid or the side of the first pair, at every channel count: the band reaches that
// part of the pair and nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_plug_support.h"

namespace {

using plugtest::PlugTest;

constexpr float kRate = 48000.0f;
constexpr double kTone = 1000.0;
constexpr int kSettle = 8192;
constexpr int kMeasure = 4096;
constexpr int kBlock = 512;
constexpr int kMidOnly = 128;  // group 1
constexpr int kSideOnly = 64;  // group 2

class PlugMidSideRoutingTest : public PlugTest {
 protected:
  // Pair 0 in mid/side and band 1 a +12 dB peak at the tone, in the given groups only.
  std::unique_ptr<Plug> makeRouted(int channels, int groups) {
    auto plug = make(channels);
    plug->setSampleRate(kRate);
    plug->resume();
    setValue(*plug, kMsState, 8);
    setValue(*plug, bandParam(0, kBandState), 2);
    setValue(*plug, bandParam(0, kBandGroups), static_cast<float>(groups));
    setValue(*plug, bandParam(0, kBandType), 1);
    setValue(*plug, bandParam(0, kBandFrequency), static_cast<float>(kTone));
    setValue(*plug, bandParam(0, kBandQ), 1.0f);
    plug->setParameter(bandParam(0, kBandGain), plug->valueToNormalised(bandParam(0, kBandGain), 12.0f));
    plug->updateDsp(true);
    return plug;
  }

  // Level change (output RMS over input RMS) per host channel for the tone on every channel, with the
  // pair's second channel in phase (pure mid) or inverted (pure side).
  static std::vector<double> levelChanges(Plug& plug, int channels, bool sideSignal) {
    const int frames = kSettle + kMeasure;
    const int second = plug.getHostChannel(1);
    std::vector<std::vector<float>> in(static_cast<std::size_t>(channels), std::vector<float>(frames));
    std::vector<std::vector<float>> out = in;
    for (int c = 0; c < channels; ++c) {
      const double sign = (c == second && sideSignal) ? -1.0 : 1.0;
      for (int k = 0; k < frames; ++k)
        in[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] =
            static_cast<float>(sign * 0.1 * std::sin(2.0 * M_PI * kTone * k / kRate));
    }
    std::vector<float*> ip(static_cast<std::size_t>(channels)), op(static_cast<std::size_t>(channels));
    for (int at = 0; at < frames; at += kBlock) {
      for (int c = 0; c < channels; ++c) {
        ip[static_cast<std::size_t>(c)] = in[static_cast<std::size_t>(c)].data() + at;
        op[static_cast<std::size_t>(c)] = out[static_cast<std::size_t>(c)].data() + at;
      }
      plug.processReplacing(ip.data(), op.data(), std::min(kBlock, frames - at));
    }
    std::vector<double> change;
    for (int c = 0; c < channels; ++c) {
      double e_in = 0, e_out = 0;
      for (int k = kSettle; k < frames; ++k) {
        e_in += double(in[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]) *
                in[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
        e_out += double(out[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]) *
                 out[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
      }
      change.push_back(std::sqrt(e_out / e_in));
    }
    return change;
  }
};

TEST_F(PlugMidSideRoutingTest, AMidOrSideBandActsOnItsPartOfThePairAlone) {
  const double boost = std::pow(10.0, 12.0 / 20.0);
  for (int channels = 2; channels <= 8; ++channels) {
    for (const bool side : {false, true}) {
      auto plug = makeRouted(channels, side ? kSideOnly : kMidOnly);
      const int first = plug->getHostChannel(0);
      const int second = plug->getHostChannel(1);
      // The signal the band is routed to: both channels of the pair rise by the band's gain.
      const std::vector<double> routed = levelChanges(*plug, channels, side);
      for (int c = 0; c < channels; ++c) {
        const double expected = (c == first || c == second) ? boost : 1.0;
        EXPECT_NEAR(routed[static_cast<std::size_t>(c)], expected, 0.02 * expected)
            << channels << " channels, " << (side ? "side" : "mid") << " band, host channel " << c;
      }
      // The other part of the pair carries the signal instead: the band has nothing to act on.
      const std::vector<double> other = levelChanges(*plug, channels, !side);
      for (int c = 0; c < channels; ++c)
        EXPECT_NEAR(other[static_cast<std::size_t>(c)], 1.0, 0.02)
            << channels << " channels, " << (side ? "side" : "mid") << " band, other signal, host channel "
            << c;
    }
  }
}

}  // namespace
