/*
 * Keeps one process-wide list of effects in order of registration and tells the listed ones when
 * it changes. Adding and removing edit the list under mutex_, release it and then notify through a
 * copy. The list holds plain pointers and owns no effect, so each must be unregistered before it
 * is destroyed. A position holds only until the next removal, which moves later effects down by
 * one.
 */
#include "core/InstanceRegistry.h"

#include <algorithm>

#include "core/PlugBase.h"

InstanceRegistry& instanceRegistry() {
  static InstanceRegistry registry;
  return registry;
}

std::vector<PlugBase*> InstanceRegistry::snapshot() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return instances_;
}

bool InstanceRegistry::isListed(const PlugBase* effect) const {
  return std::find(instances_.begin(), instances_.end(), effect) != instances_.end();
}

void InstanceRegistry::registerInstance(PlugBase* effect) {
  if (!effect) return;
  {
    // This scope must end before the notification, whose snapshot locks the same non-recursive
    // mutex.
    std::lock_guard<std::mutex> guard(mutex_);
    if (std::find(instances_.begin(), instances_.end(), effect) != instances_.end()) return;
    instances_.push_back(effect);
  }
  notifyAllInstances();
}

void InstanceRegistry::unregisterInstance(PlugBase* effect) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = std::find(instances_.begin(), instances_.end(), effect);
    if (found != instances_.end()) instances_.erase(found);
  }
  // The effect is off the list by now, so only the remaining ones are told.
  notifyAllInstances();
}

int InstanceRegistry::instanceCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(instances_.size());
}

PlugBase* InstanceRegistry::instanceAt(int position) const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (position < 0 || position >= static_cast<int>(instances_.size())) return nullptr;
  return instances_[static_cast<std::size_t>(position)];
}

bool InstanceRegistry::isLiveInstance(const PlugBase*, const PlugBase* other) const {
  return other && indexOfInstance(other) >= 0;
}

int InstanceRegistry::indexOfInstance(const PlugBase* effect) const {
  std::lock_guard<std::mutex> guard(mutex_);
  auto found = std::find(instances_.begin(), instances_.end(), effect);
  return found == instances_.end() ? -1 : static_cast<int>(found - instances_.begin());
}

PlugBase* InstanceRegistry::otherInstance(const PlugBase* self, int n) const {
  if (n < 0) return nullptr;
  std::lock_guard<std::mutex> guard(mutex_);
  auto found = std::find(instances_.begin(), instances_.end(), self);
  const int selfPosition = found == instances_.end() ? -1 : static_cast<int>(found - instances_.begin());
  // Steps over self: with A, B, C listed and self B at 1, n = 0 gives A, n = 1 becomes 2 and gives
  // C, and n = 2 becomes 3, past the end, so null.
  const int position = n >= selfPosition ? n + 1 : n;
  if (position >= static_cast<int>(instances_.size())) return nullptr;
  return instances_[static_cast<std::size_t>(position)];
}

std::vector<std::string> InstanceRegistry::otherInstanceNames(const PlugBase* self) const {
  std::vector<std::string> names;
  for (PlugBase* instance : snapshot())
    if (instance != self) names.push_back(instance->getInstanceName());
  return names;
}

int InstanceRegistry::notifyAllInstances() {
  // Works on a copy with the mutex released, so an effect may query the registry from within
  // setParameter without deadlock.
  const std::vector<PlugBase*> instances = snapshot();
  for (PlugBase* instance : instances) instance->setParameter(kGUIInstancesChanged, 1.0f);
  return static_cast<int>(instances.size());
}
