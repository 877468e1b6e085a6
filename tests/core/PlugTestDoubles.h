#pragma once
// Small stand-ins for the host and the editor that record what the effect tells them.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/PlugBase.h"

struct HostEvent {
  std::int32_t opcode;
  std::int32_t index;
  float value;
  bool operator==(const HostEvent&) const = default;
};

// One recording host per test; the effect's record does not say which, so it is a global slot.
class RecordingHost {
 public:
  RecordingHost() { current() = this; }
  ~RecordingHost() { current() = nullptr; }
  static HostCallback callback() { return &RecordingHost::dispatch; }

  std::vector<HostEvent> events() {
    std::lock_guard<std::mutex> guard(mutex_);
    return events_;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.clear();
  }
  std::size_t count(std::int32_t opcode) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::size_t n = 0;
    for (const HostEvent& e : events_) n += e.opcode == opcode;
    return n;
  }
  std::atomic<bool> record{true};

 private:
  static RecordingHost*& current() {
    static RecordingHost* host = nullptr;
    return host;
  }
  static std::intptr_t dispatch(EffectRecord*, std::int32_t opcode, std::int32_t index, std::intptr_t, void*,
                                float opt) {
    RecordingHost* host = current();
    if (!host) return 0;
    if (host->record.load() &&
        (opcode == kHostAutomate || opcode == kHostBeginEdit || opcode == kHostEndEdit)) {
      std::lock_guard<std::mutex> guard(host->mutex_);
      host->events_.push_back({opcode, index, opt});
    }
    return opcode == kHostBeginEdit || opcode == kHostEndEdit ? 1 : 0;
  }
  std::mutex mutex_;
  std::vector<HostEvent> events_;
};

class RecordingEditor : public AEffEditor {
 public:
  explicit RecordingEditor(AudioEffect* effect) : AEffEditor(effect) {}
  void setParameter(std::int32_t index, float value) override {
    std::lock_guard<std::mutex> guard(mutex_);
    calls.push_back({index, value});
  }
  std::vector<UndoEntry> take() {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<UndoEntry> out;
    out.swap(calls);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<UndoEntry> calls;
};

// An effect with the A/B parameter in place and a log of the filter updates it was asked for.
class TestPlug : public PlugBase {
 public:
  explicit TestPlug(HostCallback host = nullptr) : PlugBase(host) { setABParameter(kABBank); }
  void updateDsp(bool force) override {
    ++updates;
    if (force) ++forcedUpdates;
    if (isLoading()) ++updatesWhileLoading;
  }
  void onTimer() override { ticks.fetch_add(1); }
  int updates = 0;
  int forcedUpdates = 0;
  int updatesWhileLoading = 0;
  std::atomic<int> ticks{0};
  using PlugBase::LoadingScope;
};

// The normalised value that selects A/B slot n, as the editor writes it.
inline float abValue(int slot) { return float(slot) / 7.0f; }
