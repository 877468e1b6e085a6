#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dsp/Convolver.h"

namespace {

std::vector<double> randomSignal(int n, unsigned seed, double amplitude = 1.0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<double> v(n);
  for (double& s : v) s = dist(rng);
  return v;
}

// A kernel of roughly unit energy, as the designs produce.
std::vector<double> randomKernel(int size, unsigned seed) {
  return randomSignal(size, seed, std::sqrt(3.0 / size));
}

// The plain definition: y[n] = sum_k h[k] x[n - k], inputs before the start being 0.
double directConvolution(const std::vector<double>& h, const std::vector<double>& x, int n) {
  double s = 0.0;
  const int last = std::min<int>(n, static_cast<int>(h.size()) - 1);
  for (int k = 0; k <= last; ++k) s += h[k] * x[n - k];
  return s;
}

// Output samples worth checking against the O(n L) reference: all of them for short kernels; for long
// ones a dense spread plus the stretches right after every block boundary of the longest partitions,
// where a misplaced tail or an off-by-one in the schedule shows first.
std::vector<int> checkedSamples(int size, int length) {
  std::vector<int> picked;
  for (int n = 0; n < length; ++n) {
    bool take = size <= 4096 || n % 61 == 0 || n < 64;
    for (int g = std::max(1, size / 8); !take && g < size; g <<= 1) {
      const int offset = ((n - g / 2) % g + g) % g;
      take = offset < 24 || offset >= g - 8;
    }
    if (take) picked.push_back(n);
  }
  return picked;
}

std::vector<double> impulseAt(int size, int k, double value = 1.0) {
  std::vector<double> h(size, 0.0);
  h[k] = value;
  return h;
}

std::vector<double> runMono(Convolver& c, const std::vector<double>& x) {
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = c.process(x[i]);
  return y;
}

}  // namespace

// Every power-of-two length up to 65536, mono and stereo, against the direct sum: long enough runs
// that every partition completes several blocks and plays its tails.
TEST(Convolver, MatchesDirectConvolutionForEveryLength) {
  for (int log2Size = 0; log2Size <= 16; ++log2Size) {
    const int size = 1 << log2Size;
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<double> h = randomKernel(size, 100 + log2Size);
    const int length = 2 * size + 333;
    const std::vector<double> xL = randomSignal(length, 200 + log2Size);
    const std::vector<double> xR = randomSignal(length, 300 + log2Size);

    Convolver mono, stereo;
    mono.init(size);
    stereo.init(size);
    ASSERT_TRUE(mono.setKernel(h.data()));
    ASSERT_TRUE(stereo.setKernel(h.data()));
    std::vector<double> y(length), yL(length), yR(length);
    for (int n = 0; n < length; ++n) {
      y[n] = mono.process(xL[n]);
      const auto [l, r] = stereo.processStereo(xL[n], xR[n]);
      yL[n] = l;
      yR[n] = r;
    }
    double worst = 0.0;
    for (int n : checkedSamples(size, length)) {
      const double refL = directConvolution(h, xL, n);
      const double refR = directConvolution(h, xR, n);
      worst = std::max({worst, std::abs(y[n] - refL), std::abs(yL[n] - refL), std::abs(yR[n] - refR)});
      if (worst > 1e-12) {
        ADD_FAILURE() << "sample " << n << ": mono " << y[n] << ", stereo " << yL[n] << " / " << yR[n]
                      << ", expected " << refL << " / " << refR;
        break;
      }
    }
  }
}

// The channels of a bank shift the blocks of their far partitions apart; every shift convolves exactly,
// mono and stereo, with kernels whose far blocks are the shortest and longer.
TEST(Convolver, StaggeredFarBlocksConvolveExactly) {
  for (const int size : {4 * Convolver::kUniformBlock, 16 * Convolver::kUniformBlock}) {
    for (const int stagger : {1, 4, 7}) {
      SCOPED_TRACE("size " + std::to_string(size) + " stagger " + std::to_string(stagger));
      const std::vector<double> h = randomKernel(size, 80 + stagger);
      const int length = 2 * size + 333;
      const std::vector<double> xL = randomSignal(length, 90 + stagger);
      const std::vector<double> xR = randomSignal(length, 95 + stagger);
      Convolver mono, stereo;
      mono.init(size, stagger);
      stereo.init(size, stagger);
      ASSERT_TRUE(mono.setKernel(h.data()));
      ASSERT_TRUE(stereo.setKernel(h.data()));
      std::vector<double> y(length), yL(length), yR(length);
      for (int n = 0; n < length; ++n) {
        y[n] = mono.process(xL[n]);
        std::tie(yL[n], yR[n]) = stereo.processStereo(xL[n], xR[n]);
      }
      double worst = 0.0;
      for (int n = size; n < length; n += size <= 32768 ? 17 : 997) {
        const double refL = directConvolution(h, xL, n), refR = directConvolution(h, xR, n);
        worst = std::max({worst, std::abs(y[n] - refL), std::abs(yL[n] - refL), std::abs(yR[n] - refR)});
      }
      EXPECT_LT(worst, 1e-12);
    }
  }
}

// A single 1 at tap k delays by exactly k samples, with no added latency, for taps in every partition
// (first, inner and last tap of the direct ones and of the transformed ones), starting at any phase
// of the schedule.
TEST(Convolver, ImpulseAtTapDelaysByExactlyThatTap) {
  struct Case {
    int size;
    int tap;
    int start;  // sample of the input impulse
  };
  const Case cases[] = {
      {16, 0, 0},
      {16, 1, 3},
      {16, 2, 0},
      {16, 3, 5},
      {16, 7, 1},
      {16, 8, 6},
      {16, 15, 9},
      {64, 16, 0},
      {64, 31, 17},
      {64, 32, 2},
      {64, 47, 31},
      {64, 63, 40},
      {1024, 511, 0},
      {1024, 512, 1},
      {1024, 777, 300},
      {1024, 1023, 511},
      {1024, 64, 1000},
      {1024, 100, 63},
      {65536, 65535, 12345},
      {65536, 32768, 16384},
      {65536, 40000, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " tap " + std::to_string(c.tap) + " start " +
                 std::to_string(c.start));
    Convolver conv;
    conv.init(c.size);
    const std::vector<double> h = impulseAt(c.size, c.tap);
    conv.setKernel(h.data());
    const int length = c.start + c.tap + c.size + 8;
    int worstAt = -1;
    double worst = 0.0;
    for (int n = 0; n < length; ++n) {
      const double y = conv.process(n == c.start ? 1.0 : 0.0);
      const double expected = n == c.start + c.tap ? 1.0 : 0.0;
      if (std::abs(y - expected) > worst) {
        worst = std::abs(y - expected);
        worstAt = n;
      }
    }
    EXPECT_LT(worst, 1e-12) << "at sample " << worstAt;
  }
}

// On a running signal the same kernels are a pure delay, in both channels of a stereo pair; the
// longest kernels included, whose largest transforms take a path of their own.
TEST(Convolver, DelayKernelShiftsAStereoSignal) {
  struct Case {
    int size;
    int tap;
  };
  const Case cases[] = {{4096, 0},    {4096, 5},    {4096, 16},    {4096, 33},       {4096, 1500},
                        {4096, 2048}, {4096, 4095}, {262144, 100}, {262144, 131072}, {262144, 262143}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " tap " + std::to_string(c.tap));
    const int length = c.size == 4096 ? 3 * c.size : 2 * c.size + 100;
    const std::vector<double> xL = randomSignal(length, 7);
    const std::vector<double> xR = randomSignal(length, 8);
    Convolver conv;
    conv.init(c.size);
    const std::vector<double> h = impulseAt(c.size, c.tap);
    conv.setKernel(h.data());
    double worst = 0.0;
    for (int n = 0; n < length; ++n) {
      const auto [l, r] = conv.processStereo(xL[n], xR[n]);
      const double eL = n >= c.tap ? xL[n - c.tap] : 0.0;
      const double eR = n >= c.tap ? xR[n - c.tap] : 0.0;
      worst = std::max({worst, std::abs(l - eL), std::abs(r - eR)});
    }
    EXPECT_LT(worst, 1e-12);
  }
}

// Until the first kernel the output is silence; a unit first tap then passes the input unchanged from
// the very next sample.
TEST(Convolver, SilentUntilFirstKernelThenIdentity) {
  Convolver conv;
  EXPECT_EQ(conv.process(1.0), 0.0);  // not initialised: silence, no crash
  EXPECT_EQ(conv.processStereo(1.0, -1.0), std::make_pair(0.0, 0.0));
  conv.init(256);
  const std::vector<double> x = randomSignal(1000, 3);
  for (int n = 0; n < 500; ++n) {
    EXPECT_EQ(conv.process(x[n]), 0.0);
    EXPECT_EQ(conv.processStereo(x[n], -x[n]), std::make_pair(0.0, 0.0));
  }
  conv.reset();
  const std::vector<double> identity = impulseAt(256, 0);
  conv.setKernel(identity.data());
  for (int n = 0; n < 1000; ++n) ASSERT_EQ(conv.process(x[n]), x[n]) << n;
}

// reset forgets the signal but keeps the kernel: the first output is h[0] times the first input, and
// the rest is the convolution of the new signal alone.
TEST(Convolver, ResetClearsHistoryKeepsKernel) {
  for (const int size : {512, 4 * Convolver::kUniformBlock}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<double> h = randomKernel(size, 11);
    Convolver conv;
    conv.init(size);
    conv.setKernel(h.data());
    // Leaves history and a position mid-schedule (past a block of the far partitions, if any).
    runMono(conv, randomSignal(size + 700, 12));
    conv.reset();
    const std::vector<double> x = randomSignal(3 * size, 13);
    const std::vector<double> y = runMono(conv, x);
    EXPECT_EQ(y[0], h[0] * x[0]);
    double worst = 0.0;
    for (int n : checkedSamples(size, 3 * size))
      worst = std::max(worst, std::abs(y[n] - directConvolution(h, x, n)));
    EXPECT_LT(worst, 1e-12);
  }
}

// A kernel adopted mid-stream applies at once to new input, while everything already convolved with
// the old kernel plays out: an impulse before the change keeps ringing with the old response, an
// impulse at the change rings with the new one.
TEST(Convolver, SwappedKernelKeepsOldTails) {
  const int size = 1024;
  const int change = 600;  // every partition has completed its block holding the first impulse by now
  const std::vector<double> a = randomKernel(size, 21);
  const std::vector<double> b = randomKernel(size, 22);
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    Convolver conv;
    conv.init(size);
    conv.setKernel(a.data());
    double worst = 0.0;
    for (int n = 0; n < 3 * size; ++n) {
      if (n == change) conv.setKernel(b.data());
      const double x = n == 0 || n == change ? 1.0 : 0.0;
      double expected = n < size ? a[n] : 0.0;
      if (n >= change && n - change < size) expected += b[n - change];
      if (stereo) {
        const auto [l, r] = conv.processStereo(x, -x);
        worst = std::max({worst, std::abs(l - expected), std::abs(r + expected)});
      } else {
        worst = std::max(worst, std::abs(conv.process(x) - expected));
      }
    }
    EXPECT_LT(worst, 1e-12);
  }
}

// Kernels that follow one another (the adoption exchanges two buffers) keep the histories: once a
// kernel has been in use for a whole length, the output is its convolution of the entire signal,
// including the input from before it arrived. The long kernel has far partitions, and its kernels
// arrive at every phase of their block's period (a sum of older products half built with the old one
// among them), in mono and in stereo.
TEST(Convolver, SuccessiveKernelsConvolveTheWholeHistory) {
  for (const int size : {2048, 4 * Convolver::kUniformBlock}) {
    for (const bool stereo : {false, true}) {
      SCOPED_TRACE("size " + std::to_string(size) + (stereo ? " stereo" : " mono"));
      std::vector<std::vector<double>> kernels;
      for (unsigned i = 0; i < 4; ++i) kernels.push_back(randomKernel(size, 40 + i));
      const int stint = size + 777;
      const std::vector<double> x = randomSignal(4 * stint, 50);
      const std::vector<double> xR = randomSignal(4 * stint, 51);
      Convolver conv;
      conv.init(size);
      for (int k = 0; k < 4; ++k) {
        conv.setKernel(kernels[k].data());
        if (k == 1) conv.setKernel(kernels[3].data());  // replaced before adoption: the last one written wins
        if (k == 1) conv.setKernel(kernels[k].data());
        double worst = 0.0;
        for (int i = 0; i < stint; ++i) {
          const int n = k * stint + i;
          if (stereo) {
            const auto [l, r] = conv.processStereo(x[n], xR[n]);
            if (i >= size && (size <= 4096 || i % 3 == 0))
              worst = std::max({worst, std::abs(l - directConvolution(kernels[k], x, n)),
                                std::abs(r - directConvolution(kernels[k], xR, n))});
          } else {
            const double y = conv.process(x[n]);
            if (i >= size) worst = std::max(worst, std::abs(y - directConvolution(kernels[k], x, n)));
          }
        }
        EXPECT_LT(worst, 1e-12) << "kernel " << k;
      }
    }
  }
}

// The far partitions' products for a block are all taken with the kernel in use when the block
// completes: a kernel that differs only in those partitions gives the same output to the bit wherever
// within the block's period it arrives (right after the previous block, with the older sum half built,
// or on the completing sample itself).
TEST(Convolver, FarPartitionsTakeTheKernelOfTheirBlocksCompletion) {
  constexpr int n = Convolver::kUniformBlock;
  const int size = 4 * n;
  const std::vector<double> a = randomKernel(size, 71);
  std::vector<double> b = a;
  const std::vector<double> far = randomKernel(size, 72);
  for (int k = n; k < size; ++k) b[k] = far[k];
  // The previous block completes at sample n / 2 + n (position n / 2 modulo n), the next one n later.
  const int completed = n / 2 + n;
  const int arrivals[] = {completed + 1, completed + 3000, completed + n - 1, completed + n};
  const int length = completed + 3 * n;
  const std::vector<double> xL = randomSignal(length, 73);
  const std::vector<double> xR = randomSignal(length, 74);
  for (const bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    std::vector<std::vector<double>> outputs;
    for (const int arrival : arrivals) {
      Convolver conv;
      conv.init(size);
      conv.setKernel(a.data());
      std::vector<double> y;
      for (int t = 0; t < length; ++t) {
        if (t == arrival) conv.setKernel(b.data());
        if (stereo) {
          const auto [l, r] = conv.processStereo(xL[t], xR[t]);
          y.push_back(l);
          y.push_back(r);
        } else {
          y.push_back(conv.process(xL[t]));
        }
      }
      outputs.push_back(y);
    }
    for (std::size_t i = 1; i < outputs.size(); ++i)
      EXPECT_TRUE(outputs[i] == outputs[0]) << "kernel arriving at sample " << arrivals[i];
  }
}

// A linked pair can be unlinked (and linked again) mid-stream: process and processStereo keep the first
// channel in the same place, so its convolution carries on across every switch.
// The long kernel has far partitions; its switches fall inside their blocks' periods, one of them while
// the sum of the older products is half built.
TEST(Convolver, SwitchingBetweenMonoAndStereoCarriesTheFirstChannel) {
  for (const int size : {4096, 4 * Convolver::kUniformBlock}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<double> h = randomKernel(size, 61);
    const int length = 4 * size;
    const std::vector<double> xL = randomSignal(length, 62);
    const std::vector<double> xR = randomSignal(length, 63);
    Convolver conv;
    conv.init(size);
    conv.setKernel(h.data());
    const int scale = size / 4096;
    const int switches[] = {700 * scale, 3001 * scale, 5000 * scale, 8193 * scale, 12000 * scale};
    const int every = size <= 4096 ? 7 : 61;
    bool stereo = true;
    double worst = 0.0;
    for (int n = 0, next = 0; n < length; ++n) {
      if (next < 5 && n == switches[next]) {
        stereo = !stereo;
        ++next;
      }
      const double y = stereo ? conv.processStereo(xL[n], xR[n]).first : conv.process(xL[n]);
      if (n % every == 0 || n - switches[std::max(0, next - 1)] < 64)
        worst = std::max(worst, std::abs(y - directConvolution(h, xL, n)));
    }
    EXPECT_LT(worst, 1e-12);
  }
}

// Bad input is refused and the kernel in use stays; sizes are rounded to what the layout needs.
TEST(Convolver, RefusesBadKernelsAndRoundsSizes) {
  Convolver conv;
  const std::vector<double> h = impulseAt(64, 3, 0.5);
  EXPECT_FALSE(conv.setKernel(h.data()));  // before init
  conv.init(64);
  EXPECT_FALSE(conv.setKernel(nullptr));
  ASSERT_TRUE(conv.setKernel(h.data()));
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    std::vector<double> broken = randomKernel(64, 5);
    broken[40] = bad;
    EXPECT_FALSE(conv.setKernel(broken.data()));
  }
  const std::vector<double> y = runMono(conv, impulseAt(100, 0));
  for (int n = 0; n < 100; ++n) EXPECT_EQ(y[n], n == 3 ? 0.5 : 0.0) << n;

  struct Rounding {
    int asked, got;
  };
  for (const Rounding r : {Rounding{-5, 1}, Rounding{0, 1}, Rounding{1, 1}, Rounding{3, 4},
                           Rounding{1000, 1024}, Rounding{1024, 1024}, Rounding{1025, 2048}}) {
    conv.init(r.asked);
    EXPECT_EQ(conv.size(), r.got) << r.asked;
  }
  conv.release();
  EXPECT_EQ(conv.process(1.0), 0.0);
}

// The tables the designs borrow: complete from init wherever a partition is transformed, untouched
// (free for the designing thread) below that.
TEST(Convolver, FftTablesBuiltForTheLargestTransform) {
  struct Case {
    int size, builtFor;
  };
  for (const Case c : {Case{16, 0}, Case{32, 0}, Case{64, 32}, Case{8192, 4096}}) {
    Convolver conv;
    conv.init(c.size);
    EXPECT_EQ(conv.indexTable()[0], c.builtFor) << c.size;
  }
}
