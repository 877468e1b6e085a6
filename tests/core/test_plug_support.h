#pragma once
// A host that records every call of an equaliser effect, a manual clock for its timer, and an editor
// factory for the tests that need one.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/Plug.h"
#include "platform/win/Resources.h"
#include "platform/win/UiLoop.h"
#include "support/TestSupport.h"

namespace plugtest {

// The global settings of every test program live in a folder of its own.
inline const testsupport::ScopedTempHome programHome;

// A global setting changed for one test and restored after it.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, int choice) : name_(name), old_(globalSettings().get(name)) {
    globalSettings().set(name, choice);
  }
  ~ScopedSetting() { globalSettings().set(name_, old_); }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  const char* name_;
  int old_;
};

struct Call {
  std::int32_t opcode;
  std::int32_t index;
  float opt;
};

// The effect's record does not say which host it belongs to, so one host is current at a time.
class Host {
 public:
  Host() { current() = this; }
  ~Host() { current() = nullptr; }
  static HostCallback callback() { return &Host::dispatch; }

  std::size_t count(std::int32_t opcode) const {
    std::size_t n = 0;
    for (const Call& c : calls) n += c.opcode == opcode;
    return n;
  }
  // The begin, automate and end calls in order, as (opcode, index).
  std::vector<std::pair<std::int32_t, std::int32_t>> edits() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const Call& c : calls)
      if (c.opcode == kHostBeginEdit || c.opcode == kHostAutomate || c.opcode == kHostEndEdit)
        out.emplace_back(c.opcode, c.index);
    return out;
  }
  // The parameters whose edit gesture is open (begins minus ends, by index), in index order; an end
  // without a begin counts below 0.
  std::map<std::int32_t, int> openGestures() const {
    std::map<std::int32_t, int> open;
    for (const Call& c : calls) {
      if (c.opcode == kHostBeginEdit) ++open[c.index];
      if (c.opcode == kHostEndEdit) --open[c.index];
    }
    for (auto it = open.begin(); it != open.end();) it = it->second == 0 ? open.erase(it) : std::next(it);
    return open;
  }
  // Success when every begin edit has its end; the failure names each index ("index 5: 1 open").
  ::testing::AssertionResult gesturesBalanced() const {
    const std::map<std::int32_t, int> open = openGestures();
    if (open.empty()) return ::testing::AssertionSuccess();
    std::string text;
    for (const auto& [index, count] : open) {
      if (!text.empty()) text += "; ";
      text += "index " + std::to_string(index) + ": ";
      text += count > 0 ? std::to_string(count) + " open"
                        : "ended " + std::to_string(-count) + " more than begun";
    }
    return ::testing::AssertionFailure() << "unbalanced host edit gestures: " << text;
  }

  std::vector<Call> calls;
  std::string vendor = "Test Host";
  std::string product = "Test Product";
  bool answerStrings = true;

 private:
  static Host*& current() {
    static Host* host = nullptr;
    return host;
  }
  static std::intptr_t dispatch(EffectRecord*, std::int32_t opcode, std::int32_t index, std::intptr_t,
                                void* ptr, float opt) {
    Host* host = current();
    if (!host) return 0;
    host->calls.push_back({opcode, index, opt});
    switch (opcode) {
      case kHostGetVendorString:
      case kHostGetProductString: {
        // A host that does not answer leaves the buffer as it found it: full of noise.
        if (!host->answerStrings) {
          std::memset(ptr, 'x', kHostStringSize - 1);
          return 0;
        }
        const std::string& text = opcode == kHostGetVendorString ? host->vendor : host->product;
        std::snprintf(static_cast<char*>(ptr), kHostStringSize, "%s", text.c_str());
        return 1;
      }
      case kHostBeginEdit:
      case kHostEndEdit:
      case kHostIOChanged:
        return 1;
      default:
        return 0;
    }
  }
};

// Every test program of the effect runs with a settings store of its own and a clock it moves by hand.
class PlugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiLoop::get().setClock(&clock);
    // The settings take choices only once their definitions are read, which the first effect does.
    if (const ResourceEntry* r = findResource("defaults", "json"))
      globalSettings().init(
          std::string(static_cast<const char*>(loadResource(r)), sizeofResource(r)).c_str());
  }
  void TearDown() override { UiLoop::get().setClock(nullptr); }

  std::unique_ptr<Plug> make(std::int32_t channels = 2) {
    auto plug = std::make_unique<Plug>(Host::callback());
    if (channels != 2) {
      plug->getEffectRecord()->numInputs = channels;
      plug->getEffectRecord()->numOutputs = channels;
      plug->resume();
    }
    return plug;
  }
  // Sets a parameter by its value in units, as the plain taper reads it.
  static void setValue(Plug& plug, std::int32_t index, float value) {
    plug.setParameter(index, plug.PlugBase::valueToNormalised(index, value));
  }

  ManualUiClock clock;
  Host host;
};

}  // namespace plugtest
