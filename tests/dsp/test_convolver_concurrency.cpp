#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "dsp/Convolver.h"

namespace {

std::vector<double> randomSignal(int n, unsigned seed, double amplitude) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<double> v(n);
  for (double& s : v) s = dist(rng);
  return v;
}

double directConvolution(const std::vector<double>& h, const std::vector<double>& x, std::size_t n) {
  double s = 0.0;
  for (std::size_t k = 0; k < h.size() && k <= n; ++k) s += h[k] * x[n - k];
  return s;
}

}  // namespace

// A designing thread hands over kernels as fast as it can while the audio thread runs: the audio
// thread never waits, and the last kernel written is the one in use once the designs stop.
TEST(ConvolverConcurrency, LastKernelWrittenIsAdopted) {
  const int size = 256;
  std::vector<std::vector<double>> kernels;
  for (unsigned i = 0; i < 8; ++i) kernels.push_back(randomSignal(size, 10 + i, 0.1));
  for (bool stereo : {false, true}) {
    Convolver conv;
    conv.init(size);
    std::atomic<bool> done{false};
    std::thread designer([&] {
      for (int i = 0; i < 3000; ++i) conv.setKernel(kernels[i % kernels.size()].data());
      done.store(true);
    });
    const std::vector<double> noise = randomSignal(4096, 99, 1.0);
    std::vector<double> x, y;
    std::size_t afterDone = 0;
    while (afterDone < 3 * size) {
      if (done.load()) ++afterDone;
      const double in = noise[x.size() % noise.size()];
      x.push_back(in);
      y.push_back(stereo ? conv.processStereo(in, in).first : conv.process(in));
    }
    designer.join();
    const std::vector<double>& last = kernels[2999 % kernels.size()];
    double worst = 0.0;
    for (std::size_t n = x.size() - size; n < x.size(); ++n)
      worst = std::max(worst, std::abs(y[n] - directConvolution(last, x, n)));
    EXPECT_LT(worst, 1e-12) << (stereo ? "stereo" : "mono");
  }
}

// A convolver of a new length is built and loaded on another thread and handed over whole: from its
// first sample on the audio thread it convolves with its kernel.
TEST(ConvolverConcurrency, ConvolverBuiltElsewhereStartsAtOnce) {
  const int size = 4096;
  const std::vector<double> h = randomSignal(size, 5, 0.02);
  std::atomic<Convolver*> handedOver{nullptr};
  std::unique_ptr<Convolver> built;
  std::thread builder([&] {
    built = std::make_unique<Convolver>();
    built->init(size);
    built->setKernel(h.data());
    handedOver.store(built.get(), std::memory_order_release);
  });
  Convolver* conv = nullptr;
  while (!(conv = handedOver.load(std::memory_order_acquire))) std::this_thread::yield();
  const std::vector<double> x = randomSignal(2 * size, 6, 1.0);
  double worst = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n)
    worst = std::max(worst, std::abs(conv->process(x[n]) - directConvolution(h, x, n)));
  builder.join();
  EXPECT_LT(worst, 1e-12);
}
