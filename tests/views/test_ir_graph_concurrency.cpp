// The impulse-response graph redrawing in a loop on the user-interface thread while the host thread
// changes the kernel length and the mode (which frees and replaces the bank's impulse buffers and window
// curve): every redraw copies under the effect's lock, and once the changes settle the graph shows the
// kernel a fresh effect designs for the same settings. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/IRGraph.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

void setUnits(Plug& effect, int32_t index, float units) {
  effect.setParameter(index, effect.PlugBase::valueToNormalised(index, units));
}

// Linear phase, Hann window, a boost so the kernel is more than a spike.
void prepare(Plug& effect, int32_t lengthIndex) {
  setUnits(effect, bandParam(0, kBandState), 2);
  setUnits(effect, bandParam(0, kBandGain), 0.5f);
  setUnits(effect, kMode, 1);
  setUnits(effect, kIRPhase, 0);
  setUnits(effect, kIRWindow, 1);
  setUnits(effect, kIRLength, float(lengthIndex));
  effect.updateDsp(true);
}

TEST(IRGraphConcurrency, TheKernelLengthChangesOnAnotherThreadWhileTheGraphRedraws) {
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  testsupport::HarnessEffect& reference = harness.addEffect();
  prepare(fx, 3);
  prepare(reference, 2);
  testsupport::KitHarness& kit = harness.viewFrame(500, 200);
  auto* graph = kit.add(new IRGraph(CRect(10, 10, 240, 148), kGUIIRGraph, &kit.listener(), &fx,
                                    getBitmap(101), getBitmap(102)));

  std::atomic<bool> done{false};
  std::atomic<int> redraws{0};
  std::thread host([&] {
    // Until the graph has redrawn often enough during the changes (and at least two dozen changes).
    for (int i = 0; i < 24 || (redraws.load() < 40 && i < 4000); ++i) {
      setUnits(fx, kIRLength, float(i % 4));
      if (i % 6 == 5) setUnits(fx, kMode, float(i % 12 == 5 ? 0 : 1));
      fx.updateDsp(true);
    }
    setUnits(fx, kMode, 1);
    setUnits(fx, kIRLength, 2);
    fx.updateDsp(true);
    done = true;
  });
  bool sound = true;
  while (!done.load()) {
    graph->invalid();
    kit.pump();
    const Plug::ImpulseCopy& copy = graph->getImpulseCopy();
    sound = sound && copy.impulse.size() == std::size_t(copy.length) &&
            copy.window.size() == std::size_t(copy.length);
    redraws.fetch_add(1);
  }
  host.join();
  EXPECT_TRUE(sound) << "every copy is whole: impulse and window of its own length";

  graph->invalid();
  kit.pump();
  Plug::ImpulseCopy expected;
  ASSERT_TRUE(reference.getImpulseCopy(0, expected));
  const Plug::ImpulseCopy& shown = graph->getImpulseCopy();
  EXPECT_EQ(shown.length, 4096);
  EXPECT_EQ(shown.impulse, expected.impulse);
  EXPECT_EQ(shown.window, expected.window);
  // And the picture is the one a graph over the reference draws.
  auto* second = kit.add(new IRGraph(CRect(250, 10, 480, 148), kGUIIRGraph, &kit.listener(), &reference,
                                     getBitmap(101), getBitmap(102)));
  kit.pump();
  EXPECT_EQ(kit.pixels(CRect(10, 10, 240, 148)), kit.pixels(CRect(250, 10, 480, 148)));
  (void)second;
}

}  // namespace
