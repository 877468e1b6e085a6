// Our complex transform against FFTW (FFTW_MEASURE) and KissFFT, double precision, in one run, for
// n = 1024 ... 524288 doubles (512 ... 262144 complex points). After the usual table, the ratios of our
// time to each peer's are printed per length.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kissfft/kissfft.hh>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dsp/FFT.h"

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
    fftForward(n, a.data, ip.data(), n / 4, w.data());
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
      times_[std::stoi(name.substr(slash + 1))][name.substr(0, slash)] = run.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%10s %10s %12s %12s %12s %10s %10s\n", "n doubles", "points", "ours ns", "fftw ns",
                "kissfft ns", "ours/fftw", "ours/kiss");
    for (const auto& [n, byName] : times_) {
      auto get = [&](const char* key) {
        const auto it = byName.find(key);
        return it == byName.end() ? NAN : it->second;
      };
      const double ours = get("ours"), fftw = get("fftw_measure"), kiss = get("kissfft");
      std::printf("%10d %10d %12.0f %12.0f %12.0f %10.2f %10.2f\n", n, n / 2, ours, fftw, kiss, ours / fftw,
                  ours / kiss);
    }
  }

 private:
  std::map<int, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (int n = kShortest; n <= kLongest; n *= 2) {
    benchmark::RegisterBenchmark("ours", benchOurs)->Arg(n);
    benchmark::RegisterBenchmark("fftw_measure", benchFftw)->Arg(n);
    benchmark::RegisterBenchmark("kissfft", benchKiss)->Arg(n);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
