// The editor's value cache under threads (run under ThreadSanitizer too): a writer racing idle never
// loses its last value, and work posted from several threads all runs on the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/Parameters.h"
#include "platform/gui/CControl.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

class ValueControl : public CControl {
 public:
  ValueControl(const CRect& r, int32_t tag) : CControl(r, nullptr, tag) {}
  void draw(CDrawContext*) override {}
};

TEST(PlugEdConcurrency, AWriterRacingIdleNeverLosesTheLastValue) {
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  harness.addEffect();
  ASSERT_TRUE(harness.open());
  PlugEd& ed = *harness.plugEd();
  ed.refreshRate = 50;
  // The first strip rebuilds refill the band controls from the effect: they must not fall inside the race.
  harness.pump(100);
  const int32_t tags[] = {kGain, bandParam(5, kBandGain), kGUIMasterMeter1 + 100};  // last one: GUI range
  std::vector<ValueControl*> controls;
  for (int32_t tag : tags) controls.push_back(harness.addView(new ValueControl(CRect(0, 0, 5, 5), tag)));

  std::atomic<bool> done{false};
  constexpr int kWrites = 20000;
  std::thread writer([&] {
    for (int i = 1; i <= kWrites; ++i)
      for (int32_t tag : tags) ed.setParameter(tag, static_cast<float>(i) / kWrites);
    done = true;
  });
  while (!done) harness.pump(20);
  writer.join();
  // At least one refresh tick whatever rate the preferences set meanwhile.
  harness.pump(100);
  for (ValueControl* c : controls) EXPECT_EQ(c->getValue(), 1.0f) << c->getTag();
}

TEST(PlugEdConcurrency, WorkPostedFromManyThreadsRunsOnTheUiThread) {
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  harness.addEffect();
  ASSERT_TRUE(harness.open());
  PlugEd& ed = *harness.plugEd();
  const std::thread::id ui = std::this_thread::get_id();
  int ran = 0;  // touched on the UI thread only
  bool elsewhere = false;
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < 50; ++i)
        ed.postToUiThread([&] {
          ++ran;
          elsewhere = elsewhere || std::this_thread::get_id() != ui;
        });
    });
  for (int i = 0; i < 20; ++i) harness.pump(10);
  for (auto& p : posters) p.join();
  harness.pump(10);
  EXPECT_EQ(ran, 200);
  EXPECT_FALSE(elsewhere);
}

}  // namespace
