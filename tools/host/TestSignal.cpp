#include "TestSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cli {

namespace {

// A small fixed generator instead of the standard engines, whose distributions differ between libraries.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  float white() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<int32_t>(state_)) * (1.0f / 2147483648.0f);
  }
  // Paul Kellet's economy filter: pink within about 0.5 dB above 10 Hz.
  float pink() {
    const float w = white();
    b0_ = 0.99765f * b0_ + w * 0.0990460f;
    b1_ = 0.96300f * b1_ + w * 0.2965164f;
    b2_ = 0.57000f * b2_ + w * 1.0526913f;
    return (b0_ + b1_ + b2_ + w * 0.1848f) * 0.25f;
  }

 private:
  uint32_t state_;
  float b0_ = 0, b1_ = 0, b2_ = 0;
};

}  // namespace

std::vector<float> makeTestSignal(double seconds, int sampleRate, int channels) {
  const int64_t frames = static_cast<int64_t>(std::llround(seconds * sampleRate));
  std::vector<float> out(static_cast<std::size_t>(frames * channels));
  const double rate = sampleRate;
  const double beat = 0.5;  // seconds at 120 beats per minute
  std::vector<Noise> pink;
  for (int c = 0; c < channels; ++c) pink.emplace_back(static_cast<uint32_t>(c + 1));
  Noise drumNoise(99);
  float hatState = 0;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double inBeat = std::fmod(t, beat);
    const int beatIndex = static_cast<int>(t / beat);
    // Kick on every beat: a sine falling from 150 to 50 Hz; its phase is the integral of that sweep.
    const double kickPhase =
        2.0 * std::numbers::pi * (50.0 * inBeat + 100.0 * 0.03 * (1.0 - std::exp(-inBeat / 0.03)));
    const double kick = std::sin(kickPhase) * std::exp(-inBeat / 0.12);
    // Snare on beats two and four: a noise burst with a 180 Hz body.
    const float n = drumNoise.white();
    double snare = 0;
    if (beatIndex % 2 == 1)
      snare = (0.6 * n + 0.4 * std::sin(2.0 * std::numbers::pi * 180.0 * inBeat)) * std::exp(-inBeat / 0.06);
    // Hi-hat on every eighth: the noise with its lows removed, very short.
    const double inEighth = std::fmod(t, beat / 2);
    hatState = 0.5f * hatState + 0.5f * n;
    const double hat = (n - hatState) * std::exp(-inEighth / 0.015);
    const double drums = 0.45 * kick + 0.3 * snare + 0.12 * hat;
    for (int c = 0; c < channels; ++c)
      out[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(0.25 * pink[c].pink() + drums);
  }
  // Headroom for whatever the effect adds: the peak stays at -1 dBFS or below, whatever the length.
  // (A hair below, so the rounding to float cannot lift it over.)
  const double limit = std::pow(10.0, -1.0 / 20.0) * (1.0 - 1e-6);
  double peak = 0;
  for (float x : out) peak = std::max(peak, double(std::abs(x)));
  if (peak > limit)
    for (float& x : out) x = static_cast<float>(x * (limit / peak));
  return out;
}

}  // namespace cli
