// The software drawing layer at the sizes the graph views draw: a response curve of thick line segments
// across a graph, the frequency grid, a tinted blit of a whole layer, a strip-font readout and a
// TrueType label. Read the figures as ratios between primitives and between builds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/GraphPrimitives.h"
#include "ui/framework/ResourceCache.h"

namespace {

constexpr int kWidth = 600, kHeight = 200;

std::vector<float> curve() {
  std::vector<float> y(kWidth);
  for (int x = 0; x < kWidth; ++x)
    y[x] = 100 - 60 * std::exp(-std::pow((x - 200) / 40.0f, 2.0f)) + 30 * std::sin(x * 0.02f);
  return y;
}

void BM_ResponseCurveOfThickLines(benchmark::State& state) {
  CDIB dib(kWidth, kHeight, 0);
  const std::vector<float> y = curve();
  const float width = float(state.range(0)) * 0.5f;
  for (auto _ : state) {
    for (int x = 1; x < kWidth; ++x)
      dib.drawThickLine(float(x - 1), y[x - 1], float(x), y[x], width, 87, 200, 255, 0.9f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kWidth - 1));
}
BENCHMARK(BM_ResponseCurveOfThickLines)->Arg(1)->Arg(4)->Arg(12);

void BM_FrequencyGrid(benchmark::State& state) {
  CDIB dib(kWidth, kHeight, 1);
  const BitmapFont font(getBitmap(101));
  for (auto _ : state) {
    drawFrequencyGrid(&dib, &font, 20, 20000, 22050, kWidth, kHeight, 2u << kDisplayBackgroundShift, 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrequencyGrid);

void BM_TintedBlitOfALayer(benchmark::State& state) {
  CDIB layer(kWidth, kHeight, 1), screen(kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = layer.pixelAt(x, y);
      p[0] = p[1] = p[2] = p[3] = uint8_t((x * y) & 255);
    }
  for (auto _ : state) {
    layer.blitTinted(&screen, VSTGUI::CRect(0, 0, kWidth, kHeight), VSTGUI::CPoint(0, 0), 0xA68557);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TintedBlitOfALayer);

void BM_StripFontReadout(benchmark::State& state) {
  CDIB dib(200, 20, 0);
  const BitmapFont font(getBitmap(101));
  for (auto _ : state) {
    benchmark::DoNotOptimize(font.drawString(dib, 4, 4, "-12.5 dB 1.25 kHz Q 0.71", 0xFFFFFF, 1.0f));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StripFontReadout);

void BM_TrueTypeLabel(benchmark::State& state) {
  const auto* font = getFont("FUTURAB");
  if (font == nullptr) {
    state.SkipWithError("the editor's font is missing");
    return;
  }
  for (auto _ : state) {
    int w = 0, h = 0;
    auto mask = renderTextDefault(font, float(state.range(0)), "Frequency 1.25 kHz", &w, &h);
    CDIB text(mask.get(), w, h, 0xFFFFFF);
    benchmark::DoNotOptimize(text.pixels());
  }
}
BENCHMARK(BM_TrueTypeLabel)->Arg(11)->Arg(24);

}  // namespace
