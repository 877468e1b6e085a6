// The analyser reading another instance's ring while that instance goes away on another thread: the copy
// runs while the instance registry holds the instance listed, so the instance's destruction waits for a
// copy in progress and the next frame finds it gone. Runs under ThreadSanitizer too (make test-tsan).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "core/InstanceRegistry.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraph.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

void renderSine(Plug& plug, double hz, int blocks) {
  const int block = 256;
  std::vector<float> in(block), out0(block), out1(block);
  static thread_local long n = 0;
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < block; ++i, ++n)
      in[std::size_t(i)] = float(std::sin(2 * M_PI * hz * double(n) / 44100.0));
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    plug.processReplacing(ins, outs, block);
  }
}

TEST(AnalyserConcurrency, AnInstanceDestroyedOnAnotherThreadWhileTheGraphDraws) {
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  auto other = std::make_unique<Plug>(plugtest::Host::callback());
  other->setSampleRate(44100.0f);
  other->resume();
  renderSine(*other, 300.0, 64);

  EQGraph* graph = new EQGraph(CRect(0, 0, 500, 200), kGUIEQGraph, nullptr, &fx, getBitmap(101), nullptr);
  graph->setAnalyserOn(true);
  graph->setAnalyserDecay(0.0);
  graph->setPrimarySource(256);
  graph->setSecondarySource(257);
  CBitmap surface(500, 200);
  CDrawContext context(&surface);
  graph->draw(&context);
  const auto loudest = [&] {
    const std::vector<double>& d = graph->getPrimaryDisplay();
    return *std::max_element(d.begin(), d.end());
  };
  ASSERT_GT(loudest(), 0.8);

  // The other instance plays on its audio thread, then stops and is destroyed, while the graph draws.
  std::atomic<int> frames{0};
  std::atomic<bool> gone{false};
  std::thread host([&] {
    std::thread audio([&] {
      while (frames.load() < 20) renderSine(*other, 300.0, 4);
    });
    audio.join();
    while (frames.load() < 30) std::this_thread::yield();
    other.reset();
    gone = true;
  });
  int after = 0;
  while (after < 5) {
    graph->invalid();
    graph->draw(&context);
    frames.fetch_add(1);
    if (gone.load()) ++after;
  }
  host.join();
  // Gone: silent, its instance forgotten; the codes go after the notice.
  graph->invalid();
  graph->draw(&context);
  EXPECT_EQ(loudest(), 0.0);
  EXPECT_EQ(graph->getPrimaryInstance(), nullptr);
  EXPECT_EQ(graph->getSecondaryInstance(), nullptr);
  EXPECT_FALSE(graph->dropVanishedSources());
  EXPECT_EQ(graph->getPrimarySource(), -1);
  graph->forget();
}

TEST(AnalyserConcurrency, LeavingTheRegistryWaitsForACopyInProgress) {
  InstanceRegistry registry;
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  PlugBase* listed = &fx;
  registry.registerInstance(listed);
  std::atomic<bool> copying{false}, left{false};
  std::thread leaver;
  const bool ran = registry.runWhileListed(listed, [&] {
    copying = true;
    leaver = std::thread([&] {
      registry.unregisterInstance(listed);
      left = true;
    });
    // The leaver is blocked while the copy runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(left.load());
  });
  leaver.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(left.load());
  bool again = false;
  EXPECT_FALSE(registry.runWhileListed(listed, [&] { again = true; }));
  EXPECT_FALSE(again);
  EXPECT_FALSE(registry.runWhileListed(nullptr, [&] { again = true; }));
  EXPECT_FALSE(again);
}

}  // namespace
