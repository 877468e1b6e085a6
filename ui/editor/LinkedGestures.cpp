#include "ui/editor/LinkedGestures.h"

bool LinkedGestures::open(int32_t tag) { return gestures_.try_emplace(tag).second; }

bool LinkedGestures::holds(int32_t index) const {
  if (isOpen(index)) return true;
  for (const auto& [tag, gesture] : gestures_)
    if (gesture.linked.count(index) != 0) return true;
  return false;
}

bool LinkedGestures::note(int32_t tag, int32_t index) {
  const auto it = gestures_.find(tag);
  if (it == gestures_.end() || index == tag) return false;
  it->second.linked.insert(index);
  return true;
}

void LinkedGestures::markSnapshot(int32_t tag) {
  if (const auto it = gestures_.find(tag); it != gestures_.end()) it->second.snapshot = true;
}

bool LinkedGestures::hasSnapshot(int32_t tag) const {
  const auto it = gestures_.find(tag);
  return it != gestures_.end() && it->second.snapshot;
}

std::vector<int32_t> LinkedGestures::close(int32_t tag) {
  const auto it = gestures_.find(tag);
  if (it == gestures_.end()) return {};
  std::vector<int32_t> linked(it->second.linked.begin(), it->second.linked.end());
  gestures_.erase(it);
  return linked;
}
