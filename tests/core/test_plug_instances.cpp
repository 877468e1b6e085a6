// Several equaliser instances in one process: names, notifications and the shared timer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/IdleTimer.h"
#include "core/InstanceRegistry.h"
#include "test_plug_support.h"

using plugtest::PlugTest;

namespace {

class CountingEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  void setParameter(std::int32_t index, float) override {
    if (index == kGUIInstancesChanged) ++instanceChanges;
  }
  int instanceChanges = 0;
};

std::unique_ptr<AEffEditor> makeCountingEditor(Plug& plug) { return std::make_unique<CountingEditor>(&plug); }

class PlugInstances : public PlugTest {
 protected:
  void SetUp() override {
    PlugTest::SetUp();
    registerPlugEditorFactory(&makeCountingEditor);
  }
  void TearDown() override {
    registerPlugEditorFactory(nullptr);
    PlugTest::TearDown();
  }
  static int changes(Plug& plug) { return static_cast<CountingEditor*>(plug.getEditor())->instanceChanges; }
};

}  // namespace

TEST_F(PlugInstances, NamesAndNotifications) {
  auto a = make();
  // The first instance joins the list before its editor exists.
  EXPECT_EQ(changes(*a), 0);
  auto b = make();
  auto c = make();
  EXPECT_EQ(a->getInstanceName(), "EQ: 1");
  EXPECT_EQ(b->getInstanceName(), "EQ: 2");
  EXPECT_EQ(c->getInstanceName(), "EQ: 3");
  EXPECT_EQ(instanceRegistry().instanceCount(), 3);
  EXPECT_EQ(changes(*a), 2);  // told of b and of c
  EXPECT_EQ(changes(*b), 1);
  b.reset();
  EXPECT_EQ(instanceRegistry().instanceCount(), 2);
  EXPECT_EQ(changes(*a), 3);
  EXPECT_EQ(changes(*c), 1);
  EXPECT_EQ(instanceRegistry().otherInstanceNames(a.get()), std::vector<std::string>{"EQ: 3"});
  // A new instance is numbered by the count now listed.
  auto d = make();
  EXPECT_EQ(d->getInstanceName(), "EQ: 3");
  c->setInstanceName("Vocals");
  EXPECT_EQ(instanceRegistry().otherInstanceNames(d.get()), (std::vector<std::string>{"EQ: 1", "Vocals"}));
  a.reset();
  c.reset();
  d.reset();
  EXPECT_EQ(instanceRegistry().instanceCount(), 0);
  EXPECT_EQ(IdleTimer::timerId(), 0u);
}

TEST_F(PlugInstances, EveryTickReachesEveryInstance) {
  std::vector<std::unique_ptr<Plug>> plugs;
  for (int i = 0; i < 3; ++i) plugs.push_back(make(i + 1));
  EXPECT_EQ(IdleTimer::instances().size(), 3u);
  UiLoop::get().advanceBy(100);
  // Each one has a deferred update and a pending transposition; one tick carries out all of them.
  MidiEvent note;
  note.data[0] = 0x90;
  note.data[1] = 72;
  note.data[2] = 100;
  Event* list[1] = {reinterpret_cast<Event*>(&note)};
  EventList events{1, list};
  for (auto& plug : plugs) {
    plug->updateDsp(true);  // uses up this clock step
    setValue(*plug, bandParam(0, kBandGain), 0.25f);
    ASSERT_TRUE(plug->isUpdateDeferred());
    plug->processEvents(&events);
  }
  host.calls.clear();
  UiLoop::get().advanceBy(10);
  for (auto& plug : plugs) {
    EXPECT_FALSE(plug->isTranspositionPending());
    EXPECT_FALSE(plug->isUpdateDeferred());
    EXPECT_FLOAT_EQ(plug->getDspSettings().bands[0].frequency, 160.0f);
  }
  EXPECT_EQ(host.count(kHostBeginEdit), 3u);
  EXPECT_EQ(host.count(kHostEndEdit), 3u);
  // The timer keeps running while any instance is left.
  plugs.erase(plugs.begin());
  EXPECT_NE(IdleTimer::timerId(), 0u);
  plugs.clear();
  EXPECT_EQ(IdleTimer::timerId(), 0u);
}
