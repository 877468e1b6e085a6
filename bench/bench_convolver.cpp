// Cost of the convolution stage.
//
// StereoSecond: CPU time for one second of stereo audio at 48 kHz in blocks of 512, for our linked
// stereo convolver (zero latency, double precision) and, on the same kernel in the same run, for
// Debian's zita-convolver (single precision, one partition of latency, its level threads running).
// Both are timed as the CPU time of the whole process, so zita's worker threads are counted in full;
// its process(sync = true) waits for them every block, so no work escapes into the next block.
//
// SideBySide: the two, block by block in turn on the same signal, so that both meet the same load of a
// shared machine; the ratio ours / zita is the figure to read. Ours is the CPU time of the calling
// thread inside our blocks; zita's is the rest of the process's CPU time (its calling thread and its
// workers, whenever they run).
//
// WorstBlock: the longest single block of 1024 samples against the block's real-time period at 48 kHz
// (21333 us), over two whole cycles of the block schedule after one cycle of warm-up; linked stereo
// and eight independent channels (staggered as the bank staggers them). A block's time is the CPU time
// of the calling thread, the least over three runs of the same schedule: on a shared machine that is
// the block's own cost, without the time other programs took from it.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>
#include <zita-convolver.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "dsp/Convolver.h"

namespace {

constexpr int kSampleRate = 48000;

double processMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1e6 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_nsec);
}

double threadMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e6 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_nsec);
}

std::vector<double> randomSignal(int n, unsigned seed, double amplitude) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<double> v(n);
  for (double& s : v) s = dist(rng);
  return v;
}

// A decaying noise kernel of unit-order gain, like a long equaliser response.
std::vector<double> testKernel(int size) {
  std::vector<double> h = randomSignal(size, 1, 1.0);
  for (int i = 0; i < size; ++i) h[i] *= std::exp(-4.0 * i / size) * std::sqrt(8.0 / size);
  return h;
}

// Both channels with the same kernel, in single precision, its worker threads started.
bool startZita(Convproc& proc, const std::vector<double>& h, int block) {
  const int size = static_cast<int>(h.size());
  std::vector<float> hf(h.begin(), h.end());
  return proc.configure(2, 2, size, block, block, Convproc::MAXPART, 0.0f) == 0 &&
         proc.impdata_create(0, 0, 1, hf.data(), 0, size) == 0 &&
         proc.impdata_create(1, 1, 1, hf.data(), 0, size) == 0 && proc.start_process(0, SCHED_OTHER) == 0;
}

void stopZita(Convproc& proc) {
  proc.stop_process();
  while (!proc.check_stop()) sched_yield();
}

void StereoSecondOurs(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  constexpr int block = 512;
  const std::vector<double> h = testKernel(size);
  Convolver conv;
  conv.init(size);
  conv.setKernel(h.data());
  const std::vector<double> xL = randomSignal(kSampleRate, 2, 1.0), xR = randomSignal(kSampleRate, 3, 1.0);
  std::vector<double> left(block), right(block);
  for (auto _ : state) {
    for (int start = 0; start < kSampleRate; start += block) {
      const int n = std::min(block, kSampleRate - start);
      std::copy_n(xL.begin() + start, n, left.begin());
      std::copy_n(xR.begin() + start, n, right.begin());
      for (int i = 0; i < n; ++i) {
        const auto [l, r] = conv.processStereo(left[i], right[i]);
        left[i] = l;
        right[i] = r;
      }
      benchmark::DoNotOptimize(left.data());
      benchmark::DoNotOptimize(right.data());
    }
  }
  state.SetLabel("per second of stereo audio");
}

void StereoSecondZita(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  constexpr int block = 512;
  const std::vector<double> h = testKernel(size);
  Convproc proc;
  if (!startZita(proc, h, block)) {
    state.SkipWithError("zita-convolver refused the configuration");
    return;
  }
  const std::vector<double> xL = randomSignal(kSampleRate, 2, 1.0), xR = randomSignal(kSampleRate, 3, 1.0);
  std::vector<float> left(block), right(block);
  for (auto _ : state) {
    // Whole blocks only (zita works on its quantum): 94 blocks, 0.27 % more than a second.
    for (int start = 0; start < kSampleRate; start += block) {
      float* inL = proc.inpdata(0);
      float* inR = proc.inpdata(1);
      for (int i = 0; i < block; ++i) {
        inL[i] = static_cast<float>(xL[(start + i) % kSampleRate]);
        inR[i] = static_cast<float>(xR[(start + i) % kSampleRate]);
      }
      proc.process(true);
      std::copy_n(proc.outdata(0), block, left.begin());
      std::copy_n(proc.outdata(1), block, right.begin());
      benchmark::DoNotOptimize(left.data());
      benchmark::DoNotOptimize(right.data());
    }
  }
  stopZita(proc);
  proc.cleanup();
  state.SetLabel("per second of stereo audio");
}

void SideBySide(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  constexpr int block = 512;
  const std::vector<double> h = testKernel(size);
  Convolver conv;
  conv.init(size);
  conv.setKernel(h.data());
  Convproc proc;
  if (!startZita(proc, h, block)) {
    state.SkipWithError("zita-convolver refused the configuration");
    return;
  }
  const std::vector<double> xL = randomSignal(kSampleRate, 2, 1.0), xR = randomSignal(kSampleRate, 3, 1.0);
  std::vector<double> left(block), right(block);
  double ours = 0.0, theirs = 0.0;
  int seconds = 0;
  const double start = processMicroseconds();
  for (auto _ : state) {
    for (int start = 0; start + block <= kSampleRate; start += block) {
      std::copy_n(xL.begin() + start, block, left.begin());
      std::copy_n(xR.begin() + start, block, right.begin());
      const double t0 = threadMicroseconds();
      for (int i = 0; i < block; ++i) {
        const auto [l, r] = conv.processStereo(left[i], right[i]);
        left[i] = l;
        right[i] = r;
      }
      ours += threadMicroseconds() - t0;
      float* inL = proc.inpdata(0);
      float* inR = proc.inpdata(1);
      for (int i = 0; i < block; ++i) {
        inL[i] = static_cast<float>(xL[start + i]);
        inR[i] = static_cast<float>(xR[start + i]);
      }
      proc.process(true);
      benchmark::DoNotOptimize(left.data());
      benchmark::DoNotOptimize(proc.outdata(0));
    }
    ++seconds;
  }
  stopZita(proc);
  theirs = processMicroseconds() - start - ours;
  proc.cleanup();
  state.counters["ours_ms"] = 1e-3 * ours / seconds;
  state.counters["zita_ms"] = 1e-3 * theirs / seconds;
  state.counters["ours_per_zita"] = ours / theirs;
  state.SetLabel("per second of stereo audio, block by block in turn");
}

void WorstBlock(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));  // 2 = linked stereo pair
  constexpr int block = 1024;
  const std::vector<double> h = testKernel(size);
  const bool linked = channels == 2;
  std::vector<std::unique_ptr<Convolver>> convs(linked ? 1 : channels);
  for (std::size_t c = 0; c < convs.size(); ++c) {
    convs[c] = std::make_unique<Convolver>();
    convs[c]->init(size, static_cast<int>(c));  // as the bank staggers its channels
    convs[c]->setKernel(h.data());
  }
  std::vector<std::vector<double>> buffers(channels);
  for (int c = 0; c < channels; ++c) buffers[c] = randomSignal(block, 10 + c, 1.0);
  // The schedule repeats every `size` samples; at least 32 blocks are timed.
  const int cycle = std::max(size, block);
  const int warmBlocks = cycle / block;
  const int timedBlocks = std::max(32, 2 * cycle / block);
  // Every run covers whole cycles, so block b of each run falls on the same place of the schedule.
  constexpr int kRuns = 3;
  std::vector<double> least(timedBlocks, 1e300);
  for (auto _ : state) {
    for (int b = 0; b < warmBlocks + kRuns * timedBlocks; ++b) {
      const double t0 = threadMicroseconds();
      if (linked) {
        double* l = buffers[0].data();
        double* r = buffers[1].data();
        for (int i = 0; i < block; ++i) {
          const auto [yl, yr] = convs[0]->processStereo(l[i], r[i]);
          l[i] = yl;
          r[i] = yr;
        }
      } else {
        for (int c = 0; c < channels; ++c) {
          double* x = buffers[c].data();
          for (int i = 0; i < block; ++i) x[i] = convs[c]->process(x[i]);
        }
      }
      const double us = threadMicroseconds() - t0;
      benchmark::DoNotOptimize(buffers[0].data());
      if (b >= warmBlocks) {
        double& slot = least[(b - warmBlocks) % timedBlocks];
        slot = std::min(slot, us);
      }
    }
  }
  double worst = 0.0, total = 0.0;
  for (const double us : least) {
    worst = std::max(worst, us);
    total += us;
  }
  const double period = 1e6 * block / kSampleRate;
  state.counters["worst_us"] = worst;
  state.counters["mean_us"] = total / timedBlocks;
  state.counters["period_us"] = period;
  state.counters["worst_of_period"] = worst / period;
  state.SetLabel(linked ? "stereo linked" : "8 channels");
}

}  // namespace

// The machine is shared: the least of several repetitions is the figure least disturbed by others.
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(StereoSecondOurs)
    ->Arg(8192)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(7)
    ->ComputeStatistics("min", least)
    ->ReportAggregatesOnly(true);
BENCHMARK(StereoSecondZita)
    ->Arg(8192)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(7)
    ->ComputeStatistics("min", least)
    ->ReportAggregatesOnly(true);
BENCHMARK(SideBySide)->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(WorstBlock)
    ->ArgsProduct({{1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 262144}, {2, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
