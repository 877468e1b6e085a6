// The effect's filter update: every parameter write pushes all 32 bands into the bank, so an unforced
// write (throttled, nothing redesigned) must stay cheap; a forced update redesigns only what changed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchHome.h"
#include "core/Plug.h"
#include "platform/win/UiLoop.h"

namespace {

const bench::TempHome home;

// A clock that does not move: every unforced update falls in the same throttle step.
struct FrozenClock {
  FrozenClock() { UiLoop::get().setClock(&clock); }
  ~FrozenClock() { UiLoop::get().setClock(nullptr); }
  ManualUiClock clock;
};

void activateBands(Plug& plug) {
  for (int b = 0; b < kMaxBands; ++b) {
    plug.setParameter(bandParam(b, kBandState), 1.0f);
    plug.setParameter(bandParam(b, kBandFrequency), 0.1f + 0.025f * float(b));
    plug.setParameter(bandParam(b, kBandGain), 0.6f);
  }
  plug.updateDsp(true);
}

void BM_UnforcedParameterWrite(benchmark::State& state) {
  FrozenClock clock;
  Plug plug(nullptr);
  activateBands(plug);
  const std::uint64_t redesigns = plug.getRedesignCount();
  float value = 0.4f;
  for (auto _ : state) {
    value = value == 0.4f ? 0.45f : 0.4f;
    plug.setParameter(bandParam(7, kBandGain), value);
  }
  state.counters["redesigns"] = double(plug.getRedesignCount() - redesigns);
}
BENCHMARK(BM_UnforcedParameterWrite);

void BM_ForcedUpdateOneBandChanged(benchmark::State& state) {
  FrozenClock clock;
  Plug plug(nullptr);
  activateBands(plug);
  float value = 0.4f;
  for (auto _ : state) {
    value = value == 0.4f ? 0.45f : 0.4f;
    plug.setParameter(bandParam(7, kBandGain), value);
    plug.updateDsp(true);
  }
}
BENCHMARK(BM_ForcedUpdateOneBandChanged);

void BM_ForcedUpdateNothingChanged(benchmark::State& state) {
  FrozenClock clock;
  Plug plug(nullptr);
  activateBands(plug);
  for (auto _ : state) plug.updateDsp(true);
}
BENCHMARK(BM_ForcedUpdateNothingChanged);

}  // namespace
