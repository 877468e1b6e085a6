/*
 * Checks the complex transforms, their fused convolution forms and the 8192-sample real transform
 * against a direct sum, FFTW and one another. Lengths n count doubles, not points: data is
 * interleaved real and imaginary parts, so n = 8 is four complex points. Tables must be built
 * before a transform runs, which the Tables helper does on demand, and every transform then works
 * in place on the caller's array. Forward here has the exponent sign +1 and backward -1, the
 * reverse of FFTW's naming, and neither direction scales its result.
 */
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/CpuFeatures.h"
#include "dsp/FFT.h"
#include "dsp/FFTBuilds.h"

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Work tables owned by the caller, built by the callers' protocol.
struct Tables {
  // ip starts zeroed, and ip[0] = 0 means that no table is built yet, so the first prepare call
  // always builds one. The sizes follow maxLength: for 1024, ip gets 2 + 22 + 2 = 26 entries. No
  // length above maxLength may be passed to prepare.
  explicit Tables(int maxLength)
      : ip(2 + static_cast<int>(std::sqrt(maxLength / 2.0)) + 2, 0),
        w(std::max(maxLength / 4, 4096) + 2048) {}
  // ip[0] holds the table size in doubles, and a table of nw entries serves lengths up to 4 * nw.
  // The table is rebuilt only when n exceeds that: with ip[0] = 64, n = 256 reuses it and n = 512
  // builds 128 entries. A shorter n never shrinks the table, so the returned size may be larger
  // than n / 4.
  int prepare(int n) {
    if (ip[0] * 4 < n) makeFftTables(n / 4, ip.data(), w.data());
    return ip[0];
  }
  std::vector<int> ip;
  std::vector<double> w;
};

void forward(Tables& t, std::vector<double>& a) {
  const int n = static_cast<int>(a.size());
  const int nw = t.prepare(n);
  fftForward(n, a.data(), t.ip.data(), nw, t.w.data());
}
void backward(Tables& t, std::vector<double>& a) {
  const int n = static_cast<int>(a.size());
  const int nw = t.prepare(n);
  fftBackward(n, a.data(), t.ip.data(), nw, t.w.data());
}

// The generator is seeded afresh on each call, so the same n and seed repeat the same values. The
// fused-form test relies on this to regenerate an input and prove that it was not modified.
std::vector<double> randomData(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> a(n);
  for (double& v : a) v = dist(rng);
  return a;
}

// Direct DFT with sign +1 or -1 in the exponent; the angle index is reduced exactly first.
std::vector<double> directDft(const std::vector<double>& a, int sign) {
  const int points = static_cast<int>(a.size() / 2);
  std::vector<double> out(a.size());
  for (int k = 0; k < points; ++k) {
    long double re = 0, im = 0;
    for (int j = 0; j < points; ++j) {
      // Whole turns are dropped in integers, where nothing rounds. For j = k = 1000 and 1024
      // points, 1000000 becomes 576, so the angle stays within one turn and the cosine keeps its
      // full precision.
      const long long index = (static_cast<long long>(j) * k) % points;
      const long double angle = sign * 2.0L * std::numbers::pi_v<long double> * index / points;
      const long double c = std::cos(angle), s = std::sin(angle);
      re += a[2 * j] * c - a[2 * j + 1] * s;
      im += a[2 * j] * s + a[2 * j + 1] * c;
    }
    out[2 * k] = static_cast<double>(re);
    out[2 * k + 1] = static_cast<double>(im);
  }
  return out;
}

// Largest deviation relative to the largest magnitude of the reference.
double relativeError(const std::vector<double>& got, const std::vector<double>& expected) {
  // One scale serves the whole array, so bins near zero are judged against the largest bin and not
  // against themselves. The reference must have a nonzero entry, as its peak is the divisor.
  double worst = 0, scale = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    worst = std::max(worst, std::fabs(got[i] - expected[i]));
    scale = std::max(scale, std::fabs(expected[i]));
  }
  return worst / scale;
}

// The allowance grows with the number of passes, which follows log2(n): 2e-12 at n = 4 and 2.1e-11
// at n = 2^21.
double tolerance(int n) { return 1e-12 * std::log2(static_cast<double>(n)); }

std::vector<double> fftwTransform(const std::vector<double>& a, int fftwSign) {
  const int points = static_cast<int>(a.size() / 2);
  fftw_complex* buffer = fftw_alloc_complex(points);
  // The plan is made before the input is copied in, since FFTW planning may overwrite its arrays
  // under flags other than FFTW_ESTIMATE. With this order the flag can change without spoiling the
  // data. The same buffer is input and output.
  fftw_plan plan = fftw_plan_dft_1d(points, buffer, buffer, fftwSign, FFTW_ESTIMATE);
  std::memcpy(buffer, a.data(), a.size() * sizeof(double));
  fftw_execute(plan);
  std::vector<double> out(a.size());
  std::memcpy(out.data(), buffer, a.size() * sizeof(double));
  fftw_destroy_plan(plan);
  fftw_free(buffer);
  return out;
}

}  // namespace

TEST(Fft, MatchesDirectDftAtShortLengths) {
  // The direct sum costs the square of the point count, so it stops at n = 2048, which is 1024
  // points. Longer lengths are left to the FFTW comparison.
  for (int n = 4; n <= 2048; n *= 2) {
    Tables tables(n);
    const std::vector<double> input = randomData(n, 11 + n);
    std::vector<double> a = input;
    forward(tables, a);
    EXPECT_LE(relativeError(a, directDft(input, +1)), tolerance(n)) << "forward n " << n;
    a = input;
    backward(tables, a);
    EXPECT_LE(relativeError(a, directDft(input, -1)), tolerance(n)) << "backward n " << n;
  }
}

TEST(Fft, MatchesFftwUpToAMillionPoints) {
  // FFTW's forward direction has the exponent's sign -1: it is our backward transform.
  for (int n = 64; n <= (1 << 21); n *= 2) {
    // Fresh tables at each length mean that every transform runs on a table built for exactly its
    // own size.
    Tables tables(n);
    const std::vector<double> input = randomData(n, 7 * n + 1);
    std::vector<double> a = input;
    forward(tables, a);
    EXPECT_LE(relativeError(a, fftwTransform(input, FFTW_BACKWARD)), tolerance(n)) << "forward n " << n;
    a = input;
    backward(tables, a);
    EXPECT_LE(relativeError(a, fftwTransform(input, FFTW_FORWARD)), tolerance(n)) << "backward n " << n;
  }
}

TEST(Fft, ForwardThenBackwardScalesByThePointCount) {
  // One set of tables is shared by all lengths here. As n doubles it outgrows the last table each
  // time, so this also exercises rebuilding in place.
  Tables tables(kFftMaxLength);
  for (int n = 4; n <= kFftMaxLength; n *= 2) {
    const std::vector<double> input = randomData(n, n);
    std::vector<double> a = input;
    forward(tables, a);
    backward(tables, a);
    // Neither direction divides by the number of points, so the round trip multiplies the data by
    // it: at n = 8 each value returns four times as large.
    const double points = n / 2;
    for (double& v : a) v /= points;
    EXPECT_LE(relativeError(a, input), tolerance(n)) << n;
  }
}

TEST(Fft, ImpulsesOnesAndSingleExponentials) {
  for (int n : {4, 8, 16, 32, 64, 128, 256, 512, 1024, 8192}) {
    const int points = n / 2;
    Tables tables(n);
    for (bool isForward : {true, false}) {
      std::vector<double> a(n, 0.0);
      // A one at index 0 meets only the factor exp(0), so every bin must be 1 + 0i in both
      // directions.
      a[0] = 1.0;
      isForward ? forward(tables, a) : backward(tables, a);
      for (int k = 0; k < points; ++k) {
        ASSERT_NEAR(a[2 * k], 1.0, 1e-15) << n << " " << k;
        ASSERT_NEAR(a[2 * k + 1], 0.0, 1e-15) << n << " " << k;
      }
      std::vector<double> ones(n, 0.0);
      for (int k = 0; k < points; ++k) ones[2 * k] = 1.0;
      isForward ? forward(tables, ones) : backward(tables, ones);
      EXPECT_NEAR(ones[0], points, 1e-12 * points);
      // Starting at 1 covers the imaginary part of bin 0 as well as all the other bins.
      for (int k = 1; k < n; ++k) ASSERT_NEAR(ones[k], 0.0, 1e-12 * points) << n << " " << k;
    }
    // exp(+2 pi i j m / N): the backward transform puts N at m, the forward one at N - m.
    const int m = points > 3 ? 3 : 1;
    std::vector<double> wave(n);
    for (int j = 0; j < points; ++j) {
      const double angle = 2.0 * kPi * ((static_cast<long long>(j) * m) % points) / points;
      wave[2 * j] = std::cos(angle);
      wave[2 * j + 1] = std::sin(angle);
    }
    std::vector<double> b = wave;
    backward(tables, b);
    std::vector<double> f = wave;
    forward(tables, f);
    for (int k = 0; k < points; ++k) {
      ASSERT_NEAR(b[2 * k], k == m ? points : 0.0, 1e-12 * points) << n << " " << k;
      ASSERT_NEAR(b[2 * k + 1], 0.0, 1e-12 * points) << n << " " << k;
      // With 4 points and m = 3 the peak moves to bin 1. With 2 points m is 1 and 2 - 1 = 1, so
      // both directions peak at the same bin.
      ASSERT_NEAR(f[2 * k], k == (points - m) % points ? points : 0.0, 1e-12 * points) << n << " " << k;
      ASSERT_NEAR(f[2 * k + 1], 0.0, 1e-12 * points) << n << " " << k;
    }
  }
}

TEST(Fft, TablesBuiltForALongerLengthGiveTheSameResult) {
  Tables longer(1 << 20);
  // Building the full table up front means that prepare finds it large enough for every length in
  // the loop and leaves it alone. The check of ip[0] at the end confirms that it was never
  // rebuilt.
  makeFftTables((1 << 20) / 4, longer.ip.data(), longer.w.data());
  for (int n = 4; n <= (1 << 16); n *= 2) {
    Tables exact(n);
    const std::vector<double> input = randomData(n, 3 * n);
    for (bool isForward : {true, false}) {
      std::vector<double> a = input, b = input;
      isForward ? forward(exact, a) : backward(exact, a);
      isForward ? forward(longer, b) : backward(longer, b);
      // Equality is exact, so a transform must find the same twiddle values inside a longer table
      // as in one of its own size.
      EXPECT_EQ(a, b) << n << (isForward ? " forward" : " backward");
    }
  }
  EXPECT_EQ(longer.ip[0], (1 << 20) / 4);
}

// fftForward / fftBackward pick one kernel build for this CPU; each build is checked on its own here.
TEST(Fft, EveryKernelBuildMatchesFftw) {
  struct Build {
    const char* name;
    void (*forward)(int, double*, const int*, int, const double*);
    void (*backward)(int, double*, const int*, int, const double*);
  };
  std::vector<Build> builds = {{"baseline", fft_portable::transformForward, fft_portable::transformBackward}};
#ifdef HALVORSTINE_FFT_AVX2
  // The macro says only that this build was compiled in. The CPU is asked too, because running
  // AVX2 or FMA instructions on a processor without them would crash the test.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    builds.push_back({"avx2", fft_avx2::transformForward, fft_avx2::transformBackward});
#endif
#ifdef HALVORSTINE_FFT_AVX512
  if (cpuIsaAvailable() >= CpuIsa::kAvx512)
    builds.push_back({"avx512", fft_avx512::transformForward, fft_avx512::transformBackward});
#endif
  Tables tables(1 << 18);
  for (const Build& build : builds)
    for (int n = 16; n <= (1 << 18); n *= 2) {
      const int nw = tables.prepare(n);
      const std::vector<double> input = randomData(n, 5 * n);
      std::vector<double> a = input;
      build.forward(n, a.data(), tables.ip.data(), nw, tables.w.data());
      EXPECT_LE(relativeError(a, fftwTransform(input, FFTW_BACKWARD)), tolerance(n))
          << build.name << " " << n;
      a = input;
      build.backward(n, a.data(), tables.ip.data(), nw, tables.w.data());
      EXPECT_LE(relativeError(a, fftwTransform(input, FFTW_FORWARD)), tolerance(n)) << build.name << " " << n;
    }
}

// The fused forms used by block convolution against the plain transforms they stand for, in every
// kernel build. The accumulating forward transform does the same operations in the same order, so it
// is identical; the multiplying backward one may fuse the product's multiply and add.
TEST(Fft, FusedFormsMatchThePlainTransforms) {
  using ForwardAdd = void (*)(int, double*, const int*, int, const double*, double*);
  using BackwardMultiply =
      void (*)(int, const double*, double*, const int*, int, const double*, const double*, double);
  using Plain = void (*)(int, double*, const int*, int, const double*);
  using Convolve = void (*)(int, const double*, double*, double*, const int*, int, const double*,
                            const double*, double, double*);
  struct Build {
    const char* name;
    ForwardAdd forwardAdd;
    BackwardMultiply backwardMultiply;
    Plain forward, backward;
    int shortest;  // the kernel builds take n >= 64; the public entry points every length
    Convolve convolve;
  };
  // The public entry points take non-const table pointers, so these lambdas cast the const away to
  // fit the shared signatures. They capture nothing, which is what lets them convert to plain
  // function pointers.
  const auto publicForwardAdd = [](int n, double* a, const int* ip, int nw, const double* w, double* out) {
    fftForwardAdd(n, a, const_cast<int*>(ip), nw, const_cast<double*>(w), out);
  };
  const auto publicBackwardMultiply = [](int n, const double* first, double* a, const int* ip, int nw,
                                         const double* w, const double* h, double scale) {
    fftBackwardPaddedMultiply(n, first, a, const_cast<int*>(ip), nw, const_cast<double*>(w), h, scale);
  };
  const auto publicForward = [](int n, double* a, const int* ip, int nw, const double* w) {
    fftForward(n, a, const_cast<int*>(ip), nw, const_cast<double*>(w));
  };
  const auto publicBackward = [](int n, double* a, const int* ip, int nw, const double* w) {
    fftBackward(n, a, const_cast<int*>(ip), nw, const_cast<double*>(w));
  };
  const auto publicConvolve = [](int n, const double* first, double* a, double* spare, const int* ip, int nw,
                                 const double* w, const double* h, double scale, double* out) {
    fftConvolvePadded(n, first, a, spare, const_cast<int*>(ip), nw, const_cast<double*>(w), h, scale, out);
  };
  std::vector<Build> builds = {
      {"public", publicForwardAdd, publicBackwardMultiply, publicForward, publicBackward, 4, publicConvolve},
      {"baseline", fft_portable::transformForwardAdd, fft_portable::transformBackwardPaddedMultiply,
       fft_portable::transformForward, fft_portable::transformBackward, 64,
       fft_portable::transformConvolvePadded}};
#ifdef HALVORSTINE_FFT_AVX2
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    builds.push_back({"avx2", fft_avx2::transformForwardAdd, fft_avx2::transformBackwardPaddedMultiply,
                      fft_avx2::transformForward, fft_avx2::transformBackward, 64,
                      fft_avx2::transformConvolvePadded});
#endif
#ifdef HALVORSTINE_FFT_AVX512
  if (cpuIsaAvailable() >= CpuIsa::kAvx512)
    builds.push_back({"avx512", fft_avx512::transformForwardAdd, fft_avx512::transformBackwardPaddedMultiply,
                      fft_avx512::transformForward, fft_avx512::transformBackward, 64,
                      fft_avx512::transformConvolvePadded});
#endif
  Tables tables(1 << 17);
  for (const Build& build : builds)
    for (int n = build.shortest; n <= (1 << 17); n *= 2) {
      const int nw = tables.prepare(n);
      // Only the first half of the input is given, n / 2 doubles. The fused backward form treats
      // the second half as zeros, which the reference below writes out explicitly.
      const std::vector<double> first = randomData(n / 2, 7 * n);
      const std::vector<double> h = randomData(n, 9 * n);
      const double scale = 0.37;
      std::vector<double> expected(n, 0.0);
      std::copy(first.begin(), first.end(), expected.begin());
      // The reference takes three plain steps: pad with zeros, transform backward, then multiply
      // each complex bin by the matching bin of h and by the scale.
      build.backward(n, expected.data(), tables.ip.data(), nw, tables.w.data());
      for (int k = 0; k < n; k += 2) {
        const Complex product = Complex(expected[k], expected[k + 1]) * Complex(h[k], h[k + 1]) * scale;
        expected[k] = product.real();
        expected[k + 1] = product.imag();
      }
      std::vector<double> a = randomData(n, 3);  // stale contents must not matter
      build.backwardMultiply(n, first.data(), a.data(), tables.ip.data(), nw, tables.w.data(), h.data(),
                             scale);
      EXPECT_LE(relativeError(a, expected), 1e-15) << build.name << " " << n;
      // The input is compared with a regenerated copy, so a kernel that used it as scratch space
      // would be caught.
      EXPECT_EQ(first, randomData(n / 2, 7 * n)) << build.name << " " << n;

      const std::vector<double> input = randomData(n, 11 * n);
      const std::vector<double> start = randomData(n, 13 * n);
      // The reference transforms first and then adds start, while forwardAdd adds to what out
      // already holds. Starting from nonzero values distinguishes adding from overwriting.
      expected = input;
      build.forward(n, expected.data(), tables.ip.data(), nw, tables.w.data());
      for (int i = 0; i < n; ++i) expected[i] += start[i];
      std::vector<double> out = start;
      a = input;
      build.forwardAdd(n, a.data(), tables.ip.data(), nw, tables.w.data(), out.data());
      EXPECT_EQ(out, expected) << build.name << " " << n;

      // Both in one: the same operations, so the same bits as the two in turn.
      build.backwardMultiply(n, first.data(), a.data(), tables.ip.data(), nw, tables.w.data(), h.data(),
                             scale);
      expected = start;
      // The forward step continues from the spectrum that backwardMultiply just left in a, giving
      // the two-call result that convolve must match.
      build.forwardAdd(n, a.data(), tables.ip.data(), nw, tables.w.data(), expected.data());
      out = start;
      // spare and a are filled with unrelated values, so a convolve that read either before
      // writing it would give a different result.
      std::vector<double> spare = randomData(n, 5);
      a = randomData(n, 4);
      build.convolve(n, first.data(), a.data(), spare.data(), tables.ip.data(), nw, tables.w.data(), h.data(),
                     scale, out.data());
      EXPECT_EQ(out, expected) << build.name << " convolve " << n;
    }
  // Refused like the plain forms: nothing is written.
  const int nw = tables.prepare(1024);
  // 0 and 2 are too short, and 6 and 100 are not powers of two. The last is twice what the table
  // covers: prepare(1024) keeps the 32768 entries built above, so it is 262144. The arrays hold
  // only 4096 doubles, so the length must be refused before any data is touched.
  for (int n : {0, 2, 6, 100, 4 * nw * 2}) {
    std::vector<double> a = randomData(4096, 1), out = randomData(4096, 2);
    const std::vector<double> beforeA = a, beforeOut = out;
    fftForwardAdd(n, a.data(), tables.ip.data(), nw, tables.w.data(), out.data());
    fftBackwardPaddedMultiply(n, out.data(), a.data(), tables.ip.data(), nw, tables.w.data(), out.data(),
                              1.0);
    std::vector<double> spare = randomData(4096, 3);
    fftConvolvePadded(n, beforeOut.data(), a.data(), spare.data(), tables.ip.data(), nw, tables.w.data(),
                      beforeOut.data(), 1.0, out.data());
    EXPECT_EQ(a, beforeA) << n;
    EXPECT_EQ(out, beforeOut) << n;
  }
}

// The AVX-512 build repeats the AVX2 build's operations lane by lane: every form gives its bits, at
// every length, on values spread over many octaves (so that any other rounding would show).
TEST(Fft, Avx512BuildGivesTheAvx2BuildsBits) {
#if defined(HALVORSTINE_FFT_AVX512) && defined(HALVORSTINE_FFT_AVX2)
  if (cpuIsaAvailable() < CpuIsa::kAvx512) GTEST_SKIP() << "this CPU has no AVX-512";
  constexpr int kLongest = 1 << 20;
  Tables tables(kLongest);
  // Each value is scaled by a power of two between 2^-20 and 2^20. Sums of such unequal terms lose
  // low bits, which makes a different order or fusing of operations visible.
  const auto spread = [](int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0), octave(-20.0, 20.0);
    std::vector<double> v(n);
    for (double& x : v) x = value(rng) * std::exp2(octave(rng));
    return v;
  };
  // Comparing bytes is stricter than ==, which treats 0.0 and -0.0 as equal.
  const auto same = [](const std::vector<double>& x, const std::vector<double>& y) {
    return std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
  };
  for (int n = 16; n <= kLongest; n *= 2) {
    SCOPED_TRACE(n);
    const int nw = tables.prepare(n);
    const int* ip = tables.ip.data();
    const double* w = tables.w.data();
    const std::vector<double> input = spread(n, n + 1), h = spread(n, n + 2), first = spread(n / 2, n + 3),
                              start = spread(n, n + 4);
    std::vector<double> wide = input, narrow = input;
    fft_avx512::transformForward(n, wide.data(), ip, nw, w);
    fft_avx2::transformForward(n, narrow.data(), ip, nw, w);
    EXPECT_TRUE(same(wide, narrow)) << "forward";
    wide = narrow = input;
    fft_avx512::transformBackward(n, wide.data(), ip, nw, w);
    fft_avx2::transformBackward(n, narrow.data(), ip, nw, w);
    EXPECT_TRUE(same(wide, narrow)) << "backward";
    // The plain transforms are compared from n = 16, but the fused kernels take only n >= 64.
    if (n < 64) continue;
    std::vector<double> wideOut = start, narrowOut = start;
    // Both arrays return to the same input, because the earlier transforms worked in place and
    // left their spectra there.
    wide = narrow = input;
    fft_avx512::transformForwardAdd(n, wide.data(), ip, nw, w, wideOut.data());
    fft_avx2::transformForwardAdd(n, narrow.data(), ip, nw, w, narrowOut.data());
    EXPECT_TRUE(same(wideOut, narrowOut)) << "forward add";
    fft_avx512::transformBackwardPaddedMultiply(n, first.data(), wide.data(), ip, nw, w, h.data(), 0.37);
    fft_avx2::transformBackwardPaddedMultiply(n, first.data(), narrow.data(), ip, nw, w, h.data(), 0.37);
    EXPECT_TRUE(same(wide, narrow)) << "backward padded multiply";
    std::vector<double> spare(n);
    wideOut = narrowOut = start;
    fft_avx512::transformConvolvePadded(n, first.data(), wide.data(), spare.data(), ip, nw, w, h.data(), 0.37,
                                        wideOut.data());
    fft_avx2::transformConvolvePadded(n, first.data(), narrow.data(), spare.data(), ip, nw, w, h.data(), 0.37,
                                      narrowOut.data());
    EXPECT_TRUE(same(wideOut, narrowOut)) << "convolve";
  }
#else
  GTEST_SKIP() << "no AVX-512 build here";
#endif
}

TEST(Fft, RefusesLengthsItCannotTransform) {
  Tables tables(1024);
  tables.prepare(1024);
  const int nw = tables.ip[0];
  // 2048 is a valid power of two but needs 512 table entries, and prepare(1024) built only 256.
  // The others are too short, negative or not powers of two.
  for (int n : {0, 2, 3, 6, 12, 100, 2048, -8}) {
    std::vector<double> a = randomData(std::max(n, 4096), 1);
    const std::vector<double> before = a;
    fftForward(n, a.data(), tables.ip.data(), nw, tables.w.data());
    fftBackward(n, a.data(), tables.ip.data(), nw, tables.w.data());
    EXPECT_EQ(a, before) << n;
  }
}

TEST(Fft, TwiddleTableLayout) {
  const int nw = 256;
  std::vector<int> ip(2 + 32, -1);
  std::vector<double> w(nw, 0.0);
  makeFftTables(nw, ip.data(), w.data());
  EXPECT_EQ(ip[0], nw);
  EXPECT_EQ(ip[1], 1);
  // The table's angles run from 0 towards pi / 4 over its first nw / 2 entries, so one step is pi
  // / 512 for nw = 256.
  const double delta = (kPi / 4) / (nw / 2);
  EXPECT_EQ(w[0], 1.0);
  EXPECT_NEAR(w[1], std::sqrt(0.5), 1e-16);
  // The first group of four breaks the pattern of the rest: after 1 and cos(pi / 4) it holds two
  // halved reciprocal cosines instead of the tripled-angle pair.
  EXPECT_NEAR(w[2], 0.5 / std::cos(2 * delta), 1e-15);
  EXPECT_NEAR(w[3], 0.5 / std::cos(6 * delta), 1e-15);
  // Each later group holds cos, sin, cos of the tripled angle and its negated sin. At j = 64 the
  // angle is pi / 8, so w[64] is cos(pi / 8) and w[66] is cos(3 pi / 8).
  for (int j = 4; j < nw / 2; j += 4) {
    EXPECT_NEAR(w[j], std::cos(j * delta), 1e-15) << j;
    EXPECT_NEAR(w[j + 1], std::sin(j * delta), 1e-15) << j;
    EXPECT_NEAR(w[j + 2], std::cos(3 * j * delta), 1e-15) << j;
    EXPECT_NEAR(w[j + 3], -std::sin(3 * j * delta), 1e-15) << j;
  }
  // Each halved size is a copy of every other entry of the one before; the 16-point kernels' table of
  // four entries ends the chain just before the last four doubles.
  int parent = 0, size = nw / 2;
  // For nw = 256 the halved tables start at 128, 192, 224 and 240, with sizes 64, 32, 16 and 8.
  // The loop then ends, and the 16-point table follows at 248, which is nw - 8.
  while (size > 8) {
    const int child = parent + size;
    size /= 2;
    EXPECT_EQ(w[child], 1.0);
    EXPECT_EQ(w[child + 1], w[1]);
    for (int j = 4; j < size; j += 4)
      for (int e = 0; e < 4; ++e) EXPECT_EQ(w[child + j + e], w[parent + 2 * j + e]) << child << " " << j;
    parent = child;
  }
  EXPECT_NEAR(w[nw - 8 + 2], std::cos(kPi / 8), 1e-15);
  EXPECT_NEAR(w[nw - 8 + 3], std::sin(kPi / 8), 1e-15);

  // Bit-reversal seeds: ip[B + k] = 8 B rev(k) at every level B.
  EXPECT_EQ(ip[2], 0);
  EXPECT_EQ(ip[3], 16);
  for (int B = 2, bits = 1; B <= 8; B *= 2, ++bits)
    for (int k = 0; k < B; ++k) {
      // At level B = 8 three bits are reversed: k = 3 is 011, which becomes 110 = 6, so ip[11]
      // must be 8 * 8 * 6 = 384.
      int reversed = 0;
      for (int b = 0; b < bits; ++b) reversed |= ((k >> b) & 1) << (bits - 1 - b);
      EXPECT_EQ(ip[B + k], 8 * B * reversed) << B << " " << k;
    }

  std::vector<double> c(2048);
  // The cosine table goes into its own array here, and its size is recorded in ip[1], while ip[0]
  // keeps describing the twiddle table.
  makeRealFftTable(2048, ip.data(), c.data());
  EXPECT_EQ(ip[1], 2048);
  const double cd = (kPi / 4) / 1024;
  EXPECT_NEAR(c[0], std::sqrt(0.5), 1e-16);
  EXPECT_NEAR(c[1024], 0.5 * std::sqrt(0.5), 1e-16);
  // Cosines run up from the front and sines down from the back, meeting at c[1024], where both are
  // half of sqrt(0.5). A step of 97 samples the range instead of checking every entry.
  for (int j = 1; j < 1024; j += 97) {
    EXPECT_NEAR(c[j], 0.5 * std::cos(j * cd), 1e-16);
    EXPECT_NEAR(c[2048 - j], 0.5 * std::sin(j * cd), 1e-16);
  }
}

TEST(Fft, RealTransformOf8192Samples) {
  constexpr int n = 8192;
  std::vector<int> ip(2 + 64, 0);
  // The 4096 doubles are exactly the 2048 twiddle entries followed by the 2048 cosine entries, so
  // this is the smallest w that holds both.
  std::vector<double> w(4096, 0.0);
  // A cosine of 1000 cycles: 4096 at a[2000], nothing at a[2001].
  std::vector<double> a(n);
  for (int j = 0; j < n; ++j) a[j] = std::cos(2.0 * kPi * ((1000LL * j) % n) / n);
  realFft8192(a.data(), ip.data(), w.data());
  EXPECT_EQ(ip[0], 2048);
  EXPECT_EQ(ip[1], 2048);
  // Bin k sits at a[2k] and a[2k + 1]. A unit cosine splits evenly between the positive and
  // negative frequency, so bin 1000 gets half of 8192.
  EXPECT_NEAR(a[2000], 4096.0, 1e-9);
  EXPECT_NEAR(a[2001], 0.0, 1e-9);

  // Every bin against FFTW's real transform (its exponent has the sign -1, so sines come negated).
  const std::vector<double> x = randomData(n, 99);
  double* in = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  std::copy(x.begin(), x.end(), in);
  fftw_execute(plan);
  std::vector<double> expected(n);
  // The first and middle bins of a real signal have no imaginary part, so the packed layout puts
  // the middle bin's real part in a[1], and n doubles hold the whole spectrum.
  expected[0] = out[0][0];
  expected[1] = out[n / 2][0];
  for (int k = 1; k < n / 2; ++k) {
    expected[2 * k] = out[k][0];
    expected[2 * k + 1] = -out[k][1];
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  std::vector<double> got = x;
  realFft8192(got.data(), ip.data(), w.data());  // tables already there: reused
  EXPECT_LE(relativeError(got, expected), tolerance(n));

  // Tables a longer complex transform built first: the cosine table goes after them, same result.
  std::vector<int> longIp(2 + 128, 0);
  std::vector<double> longW(8192 + 2048, 0.0);
  // These tables are four times the size the real transform would build. realFft8192 must keep
  // them and append its cosine table, which is why longW has 2048 entries beyond the 8192.
  makeFftTables(8192, longIp.data(), longW.data());
  std::vector<double> again = x;
  realFft8192(again.data(), longIp.data(), longW.data());
  EXPECT_EQ(longIp[0], 8192);
  EXPECT_EQ(longIp[1], 2048);
  EXPECT_EQ(again, got);
}
