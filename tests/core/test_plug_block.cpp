// The effect's block processing end to end: the filter bank, gains, meters, clip light, analyser rings and
// the bypass path as a host drives them through the effect.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "dsp/EQ.h"
#include "test_plug_support.h"

// Every allocation of this program is counted, so a test can show that a stretch of code makes none.
// The replacements pair malloc with free themselves; the compiler cannot see that through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> allocations{0};

void* countedAllocation(std::size_t size, std::size_t alignment = 0) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  return alignment ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                   : std::malloc(size);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  if (void* p = countedAllocation(size, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using plugtest::PlugTest;

constexpr float kRate = 48000.0f;
using Signal = std::vector<std::vector<float>>;

Signal noise(int channels, int frames, unsigned seed) {
  Signal x(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames)));
  for (auto& ch : x)
    for (float& v : ch) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / float(1 << 24);
    }
  return x;
}

Signal silence(int channels, int frames) {
  return Signal(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames)));
}

// Runs a signal through the effect in blocks of `block` samples, as a host does.
Signal render(Plug& plug, const Signal& in, int block = 512) {
  const int channels = static_cast<int>(in.size());
  const int frames = static_cast<int>(in[0].size());
  Signal out = silence(channels, frames);
  std::vector<float*> ip(static_cast<std::size_t>(channels)), op(static_cast<std::size_t>(channels));
  for (int at = 0; at < frames; at += block) {
    for (int c = 0; c < channels; ++c) {
      ip[static_cast<std::size_t>(c)] = const_cast<float*>(in[static_cast<std::size_t>(c)].data()) + at;
      op[static_cast<std::size_t>(c)] = out[static_cast<std::size_t>(c)].data() + at;
    }
    plug.processReplacing(ip.data(), op.data(), std::min(block, frames - at));
  }
  return out;
}

double magnitudeAt(const std::vector<float>& h, double hz) {
  std::complex<double> sum = 0;
  const double w = 2.0 * M_PI * hz / kRate;
  for (std::size_t n = 0; n < h.size(); ++n) sum += double(h[n]) * std::polar(1.0, -w * double(n));
  return std::abs(sum);
}

class PlugBlockTest : public PlugTest {
 protected:
  std::unique_ptr<Plug> makeAtRate(int channels = 2) {
    auto plug = make(channels);
    plug->setSampleRate(kRate);
    plug->resume();
    return plug;
  }
  // Band 1 as a peak on every channel.
  static void setPeak(Plug& plug, float hz, float q, float dB) {
    setValue(plug, bandParam(0, kBandState), 2);
    setValue(plug, bandParam(0, kBandType), 1);
    setValue(plug, bandParam(0, kBandFrequency), hz);
    setValue(plug, bandParam(0, kBandQ), q);
    // In the effect's own units: the gain a user sets, before the gain scale.
    plug.setParameter(bandParam(0, kBandGain), plug.valueToNormalised(bandParam(0, kBandGain), dB));
    plug.updateDsp(true);
  }
  // Long enough for every coefficient and gain ramp to end.
  static void settle(Plug& plug, int channels = 2) { render(plug, silence(channels, 8192)); }
};

TEST_F(PlugBlockTest, AnImpulseThroughAPeakHasTheBandsDigitalResponse) {
  auto plug = makeAtRate();
  setPeak(*plug, 1000.0f, 1.0f, 6.0f);
  settle(*plug);
  Signal impulse = silence(2, 16384);
  impulse[0][0] = 1.0f;
  impulse[1][0] = 1.0f;
  const Signal h = render(*plug, impulse, 700);  // blocks that do not divide the pieces

  EXPECT_NEAR(20.0 * std::log10(magnitudeAt(h[0], 1000.0)), 6.0, 0.01);
  for (int c = 0; c < 2; ++c) {
    const EQ* filter = plug->getBandFilter(0, c);
    ASSERT_NE(filter, nullptr);
    for (double hz : {50.0, 300.0, 700.0, 1000.0, 1500.0, 4000.0, 12000.0})
      EXPECT_NEAR(20.0 * std::log10(magnitudeAt(h[static_cast<std::size_t>(c)], hz)),
                  20.0 * std::log10(filter->getDigitalMagnitude(hz)), 0.01)
          << "channel " << c << ", " << hz << " Hz";
  }
}

TEST_F(PlugBlockTest, MetersClipLightAndAnalyserFollowTheAudio) {
  auto plug = makeAtRate();
  setValue(*plug, kGain, -20.0f);
  plug->updateDsp(true);
  settle(*plug);
  const Signal in = noise(2, 8192, 11);

  // After the equaliser (the default) the meters see the output, 20 dB down; before it, the input.
  render(*plug, in);
  const float post = plug->getMasterMeter(0);
  EXPECT_GT(post, 0.0f);
  EXPECT_GT(plug->getChannelMeter(1), 0.0f);
  plug->setMeterPrePost(true);
  EXPECT_TRUE(plug->getMeterPrePost());
  render(*plug, in);
  const float pre = plug->getMasterMeter(0);
  EXPECT_NEAR(post / pre, 0.1f, 0.03f);

  // The rings after the equaliser hold the newest output samples, oldest first (left and right here: a
  // mid/side pair is still encoded there).
  plug->setMeterPrePost(false);
  setValue(*plug, kMsState, 0);
  plug->updateDsp(true);
  const Signal out = render(*plug, in);
  std::vector<double> ring(1024);
  plug->getAnalyserSamples(ring.data(), 1024, 1);
  for (int i = 0; i < 1024; ++i)
    ASSERT_EQ(float(ring[static_cast<std::size_t>(i)]), out[1][static_cast<std::size_t>(8192 - 1024 + i)])
        << i;

  // A resume starts the meters at rest; a sample over 0 dB lights the clip light until it is cleared.
  plug->resume();
  EXPECT_EQ(plug->getChannelMeter(0), 0.0f);
  EXPECT_EQ(plug->getMasterMeter(0), 0.0f);
  EXPECT_FALSE(plug->getClipFlag());
  setValue(*plug, kGain, 0.0f);
  plug->updateDsp(true);
  settle(*plug);
  Signal loud = silence(2, 64);
  loud[1][10] = 1.5f;
  render(*plug, loud);
  EXPECT_TRUE(plug->getClipFlag());
  plug->setClipFlag(false);
  EXPECT_FALSE(plug->getClipFlag());

  // The "Clip threshold" setting reaches the block processing as soon as it is applied.
  struct Case {
    int setting;
    float sample;
    bool lights;
  };
  for (const Case& c :
       {Case{0, 1.0f, false}, Case{0, 1.0000001f, true}, Case{1, 0.99f, true}, Case{1, 0.98f, false}}) {
    SCOPED_TRACE(testing::Message() << c.setting << ", " << c.sample);
    plugtest::ScopedSetting threshold("Clip threshold", c.setting);
    plug->applyGlobalSettings();
    plug->setClipFlag(false);
    loud[1][10] = c.sample;
    render(*plug, loud);
    EXPECT_EQ(plug->getClipFlag(), c.lights);
  }
}

TEST_F(PlugBlockTest, BypassKeepsTheTimelineOfTheLatency) {
  struct Case {
    const char* what;
    float mode;
    int latency;
  };
  // Flat bands: processed, the effect is a pure delay of its latency, and so is its bypass path.
  for (const Case& c : {Case{"recursive", 0.0f, 0}, Case{"linear phase", 1.0f, 4096}}) {
    SCOPED_TRACE(c.what);
    auto plug = makeAtRate();
    setValue(*plug, kMode, c.mode);
    plug->updateDsp(true);
    plug->onTimer();  // the latency report
    ASSERT_EQ(plug->getInitialDelay(), c.latency);
    settle(*plug);

    const int frames = 24576;
    const Signal in = noise(2, frames, 5);
    Signal out = silence(2, frames);
    // Bypass switches on half way through and the output stays on the same timeline.
    const int half = frames / 2;
    Signal first = silence(2, half), second = silence(2, frames - half);
    for (int ch = 0; ch < 2; ++ch) {
      std::copy(in[ch].begin(), in[ch].begin() + half, first[ch].begin());
      std::copy(in[ch].begin() + half, in[ch].end(), second[ch].begin());
    }
    const Signal processed = render(*plug, first);
    plug->setBypass(true);
    const Signal bypassed = render(*plug, second);
    for (int ch = 0; ch < 2; ++ch) {
      for (int n = c.latency; n < half; ++n)
        ASSERT_NEAR(processed[ch][n], in[ch][n - c.latency], 2e-3f) << "processed, sample " << n;
      // Bypassed: exactly the input, delayed.
      for (int n = 0; n < frames - half; ++n)
        ASSERT_EQ(bypassed[ch][n], in[ch][half + n - c.latency]) << "bypassed, sample " << n;
    }
  }
}

// Bypass switched at random while the mode and the impulse length change: every bypassed sample is the
// input delayed by the latency of the kernels the bank plays in that block, from the block they are
// handed over in (the timer's tick, which tells the host, comes when it comes); every processed sample
// is what an instance never bypassed makes of the same signal.
TEST_F(PlugBlockTest, BypassFollowsTheLatencyFromTheBlockItIsHandedOver) {
  auto plug = makeAtRate();
  auto reference = makeAtRate();
  const int frames = 120000;
  const Signal in = noise(2, frames, 13);
  Signal out = silence(2, frames), expected = silence(2, frames);
  std::vector<char> bypassed(frames);

  std::mt19937 random(17);
  int latency = 0;
  for (int at = 0, block = 0; at < frames; ++block) {
    if (block % 5 == 1) {
      // Flat bands: in every mode the processed path is the input delayed by the bank's latency, so
      // a bypassed sample on a wrong timeline shows.
      const bool fir = random() % 3 != 0;
      const int length = static_cast<int>(random() % 5);  // 1024 to 16384
      const int phase = random() % 2 ? 0 : 3;             // linear, or the analogue phase centred
      for (Plug* p : {plug.get(), reference.get()}) {
        setValue(*p, kMode, fir ? 1.0f : 0.0f);
        setValue(*p, kIRLength, static_cast<float>(length));
        setValue(*p, kIRPhase, static_cast<float>(phase));
        p->updateDsp(true);
      }
      latency = fir ? (1024 << length) / 2 : 0;
    }
    if (block % 7 == 3) {
      plug->onTimer();
      reference->onTimer();
      EXPECT_EQ(plug->getInitialDelay(), latency);
    }
    const bool bypass = random() % 2 != 0;
    plug->setBypass(bypass);
    const int n = std::min(static_cast<int>(100 + random() % 2000), frames - at);
    float* ip[2] = {const_cast<float*>(in[0].data()) + at, const_cast<float*>(in[1].data()) + at};
    float* op[2] = {out[0].data() + at, out[1].data() + at};
    float* rp[2] = {expected[0].data() + at, expected[1].data() + at};
    plug->processReplacing(ip, op, n);
    reference->processReplacing(ip, rp, n);
    for (int t = at; t < at + n; ++t) {
      bypassed[static_cast<std::size_t>(t)] = bypass;
      if (bypass)
        for (int ch = 0; ch < 2; ++ch)
          expected[ch][t] = t >= latency ? in[ch][static_cast<std::size_t>(t - latency)] : 0.0f;
    }
    at += n;
  }
  for (int ch = 0; ch < 2; ++ch)
    for (int t = 0; t < frames; ++t)
      ASSERT_EQ(out[ch][t], expected[ch][t]) << ch << " " << t << (bypassed[t] ? " bypassed" : " processed");
}

// A latency change moves only the bypass path: the meters and the analyser rings keep what they hold.
TEST_F(PlugBlockTest, ALatencyChangeKeepsMetersAndRings) {
  auto plug = makeAtRate();
  setValue(*plug, kMode, 1.0f);
  plug->updateDsp(true);
  plug->onTimer();
  ASSERT_EQ(plug->getInitialDelay(), 4096);
  render(*plug, noise(2, 20000, 19));
  std::vector<double> before(4096), after(4096);
  plug->getAnalyserSamples(before.data(), 4096, 0);
  const float meter = plug->getMasterMeter(0);
  ASSERT_GT(meter, 0.0f);

  setValue(*plug, kIRLength, 4.0f);  // 16384: a latency of 8192
  plug->updateDsp(true);
  plug->onTimer();
  EXPECT_EQ(plug->getInitialDelay(), 8192);
  plug->getAnalyserSamples(after.data(), 4096, 0);
  EXPECT_EQ(after, before);
  EXPECT_EQ(plug->getMasterMeter(0), meter);
}

TEST_F(PlugBlockTest, AnInstanceRestoredFromItsStateGivesBitIdenticalOutput) {
  auto a = makeAtRate();
  setPeak(*a, 700.0f, 2.0f, -5.0f);
  // A shelf at its default Q: untouched defaults must come back exactly too.
  setValue(*a, bandParam(1, kBandState), 2);
  setValue(*a, bandParam(1, kBandType), 3);
  setValue(*a, bandParam(1, kBandFrequency), 300);
  a->updateDsp(true);
  void* data = nullptr;
  const std::int32_t size = a->getChunk(&data, false);
  ASSERT_GT(size, 0);
  const std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);

  auto b = makeAtRate();
  ASSERT_NE(b->setChunk(const_cast<char*>(chunk.data()), size, false), 0);
  for (int i = 0; i < kNumParams; ++i) ASSERT_EQ(b->getParameterValue(i), a->getParameterValue(i)) << i;
  settle(*a);
  settle(*b);
  const Signal in = noise(2, 8192, 7);
  EXPECT_EQ(render(*a, in), render(*b, in));
}

TEST_F(PlugBlockTest, ProcessingAllocatesNothing) {
  auto plug = makeAtRate(4);
  setPeak(*plug, 2000.0f, 2.0f, -4.0f);
  setValue(*plug, kMsState, 8);  // channels 1 and 2 as mid and side
  setValue(*plug, channelParam(2, kChannelSolo), 1);
  plug->updateDsp(true);
  std::vector<double> probe(16);
  plug->getAnalyserSamples(probe.data(), 16, 4);  // the rings before the equaliser too
  settle(*plug, 4);

  Signal in = noise(4, 3000, 9);
  Signal out = silence(4, 3000);
  std::vector<std::vector<double>> d(4, std::vector<double>(3000));
  std::vector<float*> ip, op;
  std::vector<double*> dp;
  for (int c = 0; c < 4; ++c) {
    ip.push_back(in[static_cast<std::size_t>(c)].data());
    op.push_back(out[static_cast<std::size_t>(c)].data());
    dp.push_back(d[static_cast<std::size_t>(c)].data());
  }
  const auto blocks = [&] {
    for (int block : {3000, 512, 64, 1}) {  // longer than a piece, shorter, down to one sample
      plug->processReplacing(ip.data(), op.data(), block);
      plug->process(ip.data(), op.data(), block);
      plug->processDoubleReplacing(dp.data(), dp.data(), block);
    }
  };
  blocks();
  const long before = allocations.load();
  blocks();
  plug->setBypass(true);
  const long bypassing = allocations.load();
  blocks();
  EXPECT_EQ(bypassing - before, 0) << "processing";
  EXPECT_EQ(allocations.load() - bypassing, 0) << "bypassed";
}

}  // namespace
