// Our complex transform against FFTW (FFTW_MEASURE) and KissFFT, double precision, in one run, for
// n = 1024 ... 524288 doubles (512 ... 262144 complex points). After the usual table, the ratios of our
// time to each peer's are printed per length, for the kernel build this CPU runs and for the SSE2
// baseline.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <kissfft/kissfft.hh>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dsp/FFT.h"
#include "dsp/FFTBuilds.h"

namespace {

constexpr int kShortest = 1 << 10;
constexpr int kLongest = 1 << 19;

struct AlignedBuffer {
  explicit AlignedBuffer(int doubles)
      : data(static_cast<double*>(std::aligned_alloc(64, sizeof(double) * doubles))), size(doubles) {}
  ~AlignedBuffer() { std::free(data); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  double* data;
  int size;
};

std::vector<double> randomInput(int n) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = dist(rng);
  return v;
}

// Repeated in-place transforms grow the data by up to N each; a fresh copy every 16 keeps it finite
// (the copy costs every contender the same).
constexpr int kRefreshEvery = 16;

template <bool Baseline>
void benchOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> input = randomInput(n);
  AlignedBuffer a(n);
  std::vector<int> ip(2 + static_cast<int>(std::sqrt(n / 2.0)) + 1, 0);
  std::vector<double> w(n / 4);
  makeFftTables(n / 4, ip.data(), w.data());
  std::memcpy(a.data, input.data(), sizeof(double) * n);
  int count = 0;
  for (auto _ : state) {
    if (++count == kRefreshEvery) {
      count = 0;
      std::memcpy(a.data, input.data(), sizeof(double) * n);
    }
    if (Baseline) {
      fft_portable::transformForward(n, a.data, ip.data(), n / 4, w.data());
    } else {
      fftForward(n, a.data, ip.data(), n / 4, w.data());
    }
    benchmark::DoNotOptimize(a.data);
    benchmark::ClobberMemory();
  }
}

void benchFftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> input = randomInput(n);
  fftw_complex* a = fftw_alloc_complex(n / 2);
  // Same exponent sign as fftForward, in place as ours.
  fftw_plan plan = fftw_plan_dft_1d(n / 2, a, a, FFTW_BACKWARD, FFTW_MEASURE);
  std::memcpy(a, input.data(), sizeof(double) * n);
  int count = 0;
  for (auto _ : state) {
    if (++count == kRefreshEvery) {
      count = 0;
      std::memcpy(a, input.data(), sizeof(double) * n);
    }
    fftw_execute(plan);
    benchmark::DoNotOptimize(a);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(a);
}

void benchKiss(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> input = randomInput(n);
  using Complex = std::complex<double>;
  std::vector<Complex> in(n / 2), out(n / 2);
  std::memcpy(static_cast<void*>(in.data()), input.data(), sizeof(double) * n);
  const kissfft<double> fft(n / 2, true);
  int count = 0;
  for (auto _ : state) {
    // KissFFT transforms out of place; the same copy keeps the measurement alike.
    if (++count == kRefreshEvery) {
      count = 0;
      std::memcpy(static_cast<void*>(in.data()), input.data(), sizeof(double) * n);
    }
    fft.transform(in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// Console output as usual, then the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      // Other work on the machine only ever adds time: the fastest repetition is the truest figure.
      double& best = times_[std::stoi(name.substr(slash + 1))][name.substr(0, slash)];
      const double t = run.GetAdjustedCPUTime();
      if (best == 0 || t < best) best = t;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nfastest repetition of each, ns per transform; ours = the build this CPU runs\n");
    std::printf("%10s %8s %10s %10s %10s %11s %10s %10s %10s\n", "n doubles", "points", "ours", "ours sse2",
                "fftw", "kissfft", "ours/fftw", "ours/kiss", "sse2/fftw");
    for (const auto& [n, byName] : times_) {
      auto get = [&](const char* key) {
        const auto it = byName.find(key);
        return it == byName.end() ? NAN : it->second;
      };
      const double ours = get("ours"), sse2 = get("ours_sse2"), fftw = get("fftw_measure"),
                   kiss = get("kissfft");
      std::printf("%10d %8d %10.0f %10.0f %10.0f %11.0f %10.2f %10.2f %10.2f\n", n, n / 2, ours, sse2, fftw,
                  kiss, ours / fftw, ours / kiss, sse2 / fftw);
    }
  }

 private:
  std::map<int, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (int n = kShortest; n <= kLongest; n *= 2) {
    benchmark::RegisterBenchmark("ours", benchOurs<false>)->Arg(n);
    benchmark::RegisterBenchmark("ours_sse2", benchOurs<true>)->Arg(n);
    benchmark::RegisterBenchmark("fftw_measure", benchFftw)->Arg(n);
    benchmark::RegisterBenchmark("kissfft", benchKiss)->Arg(n);
  }
  // Unless told otherwise: three repetitions, interleaved at random, so that a busy moment of the
  // machine does not fall on one contender only.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=3",
              interleave = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!given) {
    args.push_back(repetitions.data());
    args.push_back(interleave.data());
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
