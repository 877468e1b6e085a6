// Saving and loading the whole state: a bank chunk out (build, print, deflate at level 9) and in
// (inflate, parse, apply), and the codec alone on texts of growing size, whose time per byte should not
// grow with the size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/PlugBaseJSON.h"
#include "core/StateChunk.h"

namespace {

class BenchPlug : public PlugBaseJSON {
 public:
  BenchPlug() : PlugBaseJSON(nullptr) {
    setABParameter(kABBank);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int p = 0; p < kNumPrograms; ++p)
      for (float& v : programRecord(p).values) v = unit(random);
    for (int s = 0; s < kNumABSlots; ++s)
      for (float& v : abSlotRecord(s).values) v = unit(random);
    setProgram(0);
  }
};

void BM_BankGetChunk(benchmark::State& state) {
  BenchPlug plug;
  std::int32_t size = 0;
  for (auto _ : state) {
    void* data = nullptr;
    size = plug.getChunk(&data, false);
    benchmark::DoNotOptimize(data);
  }
  state.counters["chunk bytes"] = size;
}
BENCHMARK(BM_BankGetChunk)->Unit(benchmark::kMillisecond);

void BM_BankSetChunk(benchmark::State& state) {
  BenchPlug source;
  void* data = nullptr;
  const std::int32_t size = source.getChunk(&data, false);
  std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
  BenchPlug plug;
  for (auto _ : state) benchmark::DoNotOptimize(plug.setChunk(chunk.data(), size, false));
}
BENCHMARK(BM_BankSetChunk)->Unit(benchmark::kMillisecond);

void BM_InflateText(benchmark::State& state) {
  const std::size_t length = static_cast<std::size_t>(state.range(0));
  std::mt19937 random(2);
  std::string text(length, ' ');
  for (char& c : text) c = "0123456789.,\n \"k"[random() % 16];
  std::vector<char> chunk, out;
  compressChunk(text.data(), text.size(), chunk);
  for (auto _ : state) {
    inflateChunkData(chunk.data(), chunk.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(length));
}
BENCHMARK(BM_InflateText)->Arg(1 << 16)->Arg(1 << 20)->Arg(1 << 23)->Unit(benchmark::kMillisecond);

}  // namespace
