#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlugTestDoubles.h"
#include "core/InstanceRegistry.h"

namespace {

// An instance as the effect's construction and destruction make it: registered and named, and gone again.
class ListedPlug : public TestPlug {
 public:
  ListedPlug() { joinInstanceRegistry(); }
  ~ListedPlug() override { leaveInstanceRegistry(); }
  void setParameter(std::int32_t index, float value) override {
    if (index == kGUIInstancesChanged) ++changes;
    TestPlug::setParameter(index, value);
  }
  int changes = 0;
};

}  // namespace

TEST(InstanceRegistry, SingleInstance) {
  InstanceRegistry& registry = instanceRegistry();
  ASSERT_EQ(registry.instanceCount(), 0);
  ListedPlug a;
  EXPECT_EQ(a.getInstanceName(), "EQ: 1");
  EXPECT_FALSE(a.isUserNamed());
  EXPECT_EQ(a.changes, 1);  // the new instance is told too
  EXPECT_TRUE(registry.otherInstanceNames(&a).empty());
  EXPECT_EQ(registry.otherInstance(&a, 0), nullptr);
  EXPECT_EQ(registry.instanceAt(0), &a);
  EXPECT_EQ(registry.instanceAt(1), nullptr);
  EXPECT_EQ(registry.instanceAt(-1), nullptr);
  EXPECT_EQ(&registry, &instanceRegistry());
}

TEST(InstanceRegistry, OtherInstancesLeaveTheCallerOut) {
  InstanceRegistry& registry = instanceRegistry();
  ListedPlug a, b;
  auto c = std::make_unique<ListedPlug>();  // destroyed last, after it left
  EXPECT_EQ(c->getInstanceName(), "EQ: 3");
  EXPECT_EQ(registry.indexOfInstance(&b), 1);

  const struct {
    PlugBase* self;
    int n;
    PlugBase* expected;
  } cases[] = {{&b, 0, &a},           {&b, 1, c.get()}, {&b, 2, nullptr}, {&a, 0, &b},
               {&a, 1, c.get()},      {&a, 2, nullptr}, {c.get(), 0, &a}, {c.get(), 1, &b},
               {c.get(), 2, nullptr}, {&b, -1, nullptr}};
  for (const auto& k : cases) EXPECT_EQ(registry.otherInstance(k.self, k.n), k.expected) << k.n;
  EXPECT_EQ(registry.otherInstanceNames(&b), (std::vector<std::string>{"EQ: 1", "EQ: 3"}));

  const int aChanges = a.changes, bChanges = b.changes;
  PlugBase* gone = c.get();
  c->leaveInstanceRegistry();  // what its destruction does first
  EXPECT_FALSE(registry.isLiveInstance(&a, gone));
  EXPECT_TRUE(registry.isLiveInstance(&a, &b));
  EXPECT_EQ(registry.indexOfInstance(gone), -1);
  EXPECT_EQ(a.changes, aChanges + 1);
  EXPECT_EQ(b.changes, bChanges + 1);
  EXPECT_EQ(registry.notifyAllInstances(), 2);
  EXPECT_EQ(a.changes, aChanges + 2);
}

TEST(InstanceRegistry, DefaultNumbersAreReused) {
  auto first = std::make_unique<ListedPlug>();
  ListedPlug second;
  EXPECT_EQ(first->getInstanceName(), "EQ: 1");
  EXPECT_EQ(second.getInstanceName(), "EQ: 2");
  first.reset();
  ListedPlug third;
  EXPECT_EQ(third.getInstanceName(), "EQ: 2");  // names need not be unique
}

TEST(InstanceRegistry, RenamingTellsEveryInstance) {
  ListedPlug a, b;
  const int before = a.changes;
  const std::string forty(40, 'r');
  b.setInstanceName(forty.c_str());
  EXPECT_EQ(b.getInstanceName(), std::string(31, 'r'));
  EXPECT_TRUE(b.isUserNamed());
  EXPECT_EQ(a.changes, before + 1);
  EXPECT_EQ(instanceRegistry().otherInstanceNames(&a), (std::vector<std::string>{std::string(31, 'r')}));
}

TEST(InstanceRegistry, UnlistedCallersAndEffects) {
  InstanceRegistry& registry = instanceRegistry();
  ListedPlug a, b;
  TestPlug outsider;
  // An unlisted caller gets every instance, and exactly as many names as it gets instances.
  EXPECT_EQ(registry.otherInstanceNames(&outsider), (std::vector<std::string>{"EQ: 1", "EQ: 2"}));
  EXPECT_EQ(registry.otherInstance(&outsider, 0), &b);  // an absent caller maps n to n + 1
  EXPECT_EQ(registry.otherInstance(&outsider, 1), nullptr);
  EXPECT_EQ(registry.otherInstanceNames(nullptr).size(), 2u);
  // Removing an unlisted effect removes nothing but still tells the others.
  const int before = a.changes;
  registry.unregisterInstance(&outsider);
  EXPECT_EQ(registry.instanceCount(), 2);
  EXPECT_EQ(a.changes, before + 1);
  // Registering twice lists once.
  registry.registerInstance(&a);
  EXPECT_EQ(registry.instanceCount(), 2);
}
