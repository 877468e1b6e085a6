#pragma once
// The live effect instances of the process, in order of registration: default names, analyser sources
// from other instances, copy-to targets, and one notification to all when the set or a name changes.
// It holds pointers only and owns no instance. Instances are created, destroyed and listed on the
// user-interface thread; the lock keeps the list itself whole, it does not keep instances alive.
#include <mutex>
#include <string>
#include <vector>

class PlugBase;

class InstanceRegistry {
 public:
  // Appends the effect, then tells every instance (the new one included).
  void registerInstance(PlugBase* effect);
  // Removes the effect (the others keep their order), then tells the instances that remain. An effect
  // that is not listed changes nothing, but the others are still told.
  void unregisterInstance(PlugBase* effect);
  int instanceCount() const;
  // Null at or past the end.
  PlugBase* instanceAt(int position) const;
  // Whether other is listed (self is not used; it names who asks).
  bool isLiveInstance(const PlugBase* self, const PlugBase* other) const;
  // -1 when not listed.
  int indexOfInstance(const PlugBase* effect) const;
  // The n-th instance of the list with self left out; null past the end.
  PlugBase* otherInstance(const PlugBase* self, int n) const;
  // The names of every listed instance but self, in list order; as many as there are such instances.
  std::vector<std::string> otherInstanceNames(const PlugBase* self) const;
  // Sends kGUIInstancesChanged (1.0) to every instance in list order; answers the number of instances.
  int notifyAllInstances();
  // Runs copy() while the lock holds `effect` listed, so an instance leaving the registry on another
  // thread waits for a copy in progress (and is gone for the next one); answers false, running nothing,
  // when it is not listed. Lock order: the registry's, then what copy() takes (an effect's own frame
  // lock); copy() must not call the registry.
  template <class Copy>
  bool runWhileListed(const PlugBase* effect, Copy&& copy) const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (effect == nullptr || !isListed(effect)) return false;
    copy();
    return true;
  }

 private:
  std::vector<PlugBase*> snapshot() const;
  // With the lock held.
  bool isListed(const PlugBase* effect) const;

  // Guards the list itself; instances are told outside it, so an instance that answers by asking the
  // registry again (or renames itself) cannot deadlock.
  mutable std::mutex mutex_;
  std::vector<PlugBase*> instances_;
};

// The process-wide registry, created empty on first use.
InstanceRegistry& instanceRegistry();
