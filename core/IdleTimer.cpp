#include "core/IdleTimer.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/PlugBase.h"

namespace {

struct IdleTimerState {
  // Recursive: an effect's onTimer may end up registering or unregistering an effect on the same thread.
  std::recursive_mutex mutex;
  std::vector<PlugBase*> instances;
  TimerId id = 0;
};

IdleTimerState& state() {
  static IdleTimerState s;
  return s;
}

}  // namespace

void IdleTimer::start() {
  IdleTimerState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  if (s.id != 0 || s.instances.empty()) return;
  // A failed start leaves the id at 0; the next register or unregister tries again.
  s.id = UiLoop::get().setTimer(kIntervalMs, &IdleTimer::onTimer);
}

void IdleTimer::stop() {
  IdleTimerState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  if (s.id == 0) return;
  UiLoop::get().killTimer(s.id);
  s.id = 0;
}

void IdleTimer::registerInstance(PlugBase* effect) {
  if (!effect) return;
  IdleTimerState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  stop();
  s.instances.push_back(effect);
  start();
}

void IdleTimer::unregisterInstance(PlugBase* effect) {
  IdleTimerState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  stop();
  auto found = std::find(s.instances.begin(), s.instances.end(), effect);
  if (found != s.instances.end()) s.instances.erase(found);
  start();
}

void IdleTimer::onTimer(TimerId, std::uint64_t) {
  IdleTimerState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  // By position: an effect removed by an earlier call of this tick is not called.
  const std::size_t count = s.instances.size();
  for (std::size_t i = 0; i < count && i < s.instances.size(); ++i) s.instances[i]->onTimer();
}

TimerId IdleTimer::timerId() {
  IdleTimerState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  return s.id;
}

std::vector<PlugBase*> IdleTimer::instances() {
  IdleTimerState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  return s.instances;
}

void waitTenMilliseconds() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }
