#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/PlugBase.h"
#include "core/WheelHook.h"
#include "platform/vst/AudioEffectX.h"

namespace {

struct HostCall {
  std::int32_t opcode;
  std::int32_t index;
  std::intptr_t value;
  float opt;
};

// A host that records every call and answers like a cooperative host.
struct RecordingHost {
  static inline std::vector<HostCall> calls;
  static inline std::string vendor = "Test Host";
  static inline TimeInfo time;
  static std::intptr_t callback(EffectRecord*, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                void* ptr, float opt) {
    calls.push_back({opcode, index, value, opt});
    switch (opcode) {
      case kHostGetVendorString:
        std::memset(ptr, 'x', kHostStringSize);  // a careless host fills the whole buffer
        std::memcpy(ptr, vendor.c_str(), std::min<size_t>(vendor.size() + 1, kHostStringSize));
        return 1;
      case kHostGetTime:
        return reinterpret_cast<std::intptr_t>(&time);
      case kHostBeginEdit:
      case kHostEndEdit:
      case kHostIOChanged:
        return 1;
      default:
        return 0;
    }
  }
};

class ProbeEffect : public AudioEffectX {
 public:
  explicit ProbeEffect(HostCallback host) : AudioEffectX(host, 3, 5) {}
  void open() override { opened++; }
  void close() override { closed++; }
  std::int32_t processEvents(EventList* events) override {
    lastEvents = events;
    return 1;
  }
  void processReplacing(float**, float**, std::int32_t frames) override { replaced += frames; }
  void processDoubleReplacing(double**, double**, std::int32_t frames) override { doubled += frames; }
  void process(float**, float**, std::int32_t frames) override { accumulated += frames; }
  void setParameter(std::int32_t index, float value) override {
    lastIndex = index;
    lastValue = value;
  }
  using AudioEffect::setInitialDelay;
  using AudioEffect::setNumOutputs;
  int opened = 0, closed = 0, replaced = 0, doubled = 0, accumulated = 0, lastIndex = -1;
  float lastValue = 0;
  EventList* lastEvents = nullptr;
};

class CountingEditor : public AEffEditor {
 public:
  CountingEditor(AudioEffect* effect, int* deleted) : AEffEditor(effect), deleted_(deleted) {}
  ~CountingEditor() override { ++*deleted_; }

 private:
  int* deleted_;
};

}  // namespace

TEST(VstEffect, RecordEntriesReachTheObject) {
  ProbeEffect effect(nullptr);
  EffectRecord* r = effect.getEffectRecord();
  EXPECT_EQ(AudioEffect::fromRecord(r), &effect);
  EXPECT_EQ(AudioEffect::fromRecord(nullptr), nullptr);
  EXPECT_EQ(r->numPrograms, 3);
  EXPECT_EQ(r->numParams, 5);

  r->dispatcher(r, kEffectOpen, 0, 0, nullptr, 0);
  r->dispatcher(r, kEffectClose, 0, 0, nullptr, 0);
  EXPECT_EQ(effect.opened, 1);
  EXPECT_EQ(effect.closed, 1);

  MidiEvent note;
  note.data[0] = 0x90;
  note.flags = kMidiEventRealtime;
  Event* list[] = {reinterpret_cast<Event*>(&note)};
  EventList events{1, list};
  EXPECT_EQ(r->dispatcher(r, kEffectProcessEvents, 0, 0, &events, 0), 1);
  EXPECT_EQ(effect.lastEvents, &events);
  ASSERT_NE(asMidiEvent(events.events[0]), nullptr);
  EXPECT_EQ(asMidiEvent(events.events[0])->data[0], 0x90);
  EXPECT_EQ(r->dispatcher(r, 9999, 0, 0, nullptr, 0), 0);  // unknown requests answer 0

  float* io[2] = {nullptr, nullptr};
  double* dio[2] = {nullptr, nullptr};
  r->processReplacing(r, io, io, 64);
  r->processDoubleReplacing(r, dio, dio, 32);
  r->process(r, io, io, 16);
  EXPECT_EQ(effect.replaced, 64);
  EXPECT_EQ(effect.doubled, 32);
  EXPECT_EQ(effect.accumulated, 16);

  effect.setInitialDelay(4096);
  effect.setNumOutputs(6);
  EXPECT_EQ(r->initialDelay, 4096);
  EXPECT_EQ(effect.getNumOutputs(), 6);
  // The host's own pointer is its business.
  int hostData = 0;
  r->user = &hostData;
  EXPECT_EQ(AudioEffect::fromRecord(r), &effect);
}

TEST(VstEffect, HostCallbackCarriesGesturesAndQueries) {
  RecordingHost::calls.clear();
  ProbeEffect effect(&RecordingHost::callback);
  EXPECT_TRUE(effect.beginEdit(7));
  effect.setParameterAutomated(7, 0.25f);
  EXPECT_TRUE(effect.endEdit(7));
  EXPECT_TRUE(effect.ioChanged());
  effect.wantEvents();
  EXPECT_EQ(effect.getTimeInfo(0), &RecordingHost::time);
  EXPECT_EQ(effect.lastIndex, 7);
  EXPECT_EQ(effect.lastValue, 0.25f);

  const std::vector<std::int32_t> expected = {kHostBeginEdit, kHostAutomate, kHostEndEdit,
                                              kHostIOChanged, kHostWantMidi, kHostGetTime};
  ASSERT_EQ(RecordingHost::calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(RecordingHost::calls[i].opcode, expected[i]) << i;
  EXPECT_EQ(RecordingHost::calls[1].index, 7);
  EXPECT_EQ(RecordingHost::calls[1].opt, 0.25f);

  char vendor[kHostStringSize];
  RecordingHost::vendor = std::string(100, 'v');
  EXPECT_TRUE(effect.getHostVendorString(vendor));
  EXPECT_EQ(std::strlen(vendor), size_t(kHostStringSize - 1));

  // Without a host every request answers nothing, and nothing breaks.
  ProbeEffect alone(nullptr);
  EXPECT_FALSE(alone.beginEdit(1));
  EXPECT_FALSE(alone.endEdit(1));
  EXPECT_FALSE(alone.ioChanged());
  EXPECT_EQ(alone.getTimeInfo(0), nullptr);
  EXPECT_FALSE(alone.getHostVendorString(vendor));
  EXPECT_STREQ(vendor, "");
  alone.setParameterAutomated(2, 0.5f);
  EXPECT_EQ(alone.lastIndex, 2);
}

TEST(VstEffect, EffectOwnsItsEditor) {
  int deleted = 0;
  {
    ProbeEffect effect(nullptr);
    EXPECT_EQ(effect.getEditor(), nullptr);
    EXPECT_FALSE(effect.getEffectRecord()->flags & kEffectFlagHasEditor);
    auto* first = new CountingEditor(&effect, &deleted);
    effect.setEditor(first);
    EXPECT_EQ(effect.getEditor(), first);
    EXPECT_EQ(first->getEffect(), &effect);
    EXPECT_TRUE(effect.getEffectRecord()->flags & kEffectFlagHasEditor);
    effect.setEditor(first);  // the same editor again is no change
    EXPECT_EQ(deleted, 0);
    effect.setEditor(new CountingEditor(&effect, &deleted));
    EXPECT_EQ(deleted, 1);

    AEffEditor* editor = effect.getEditor();
    EditorRect* rect = reinterpret_cast<EditorRect*>(1);
    EXPECT_FALSE(editor->getRect(&rect));
    EXPECT_EQ(rect, nullptr);
    int window = 0;
    editor->open(&window);
    EXPECT_TRUE(editor->isOpen());
    editor->close();
    EXPECT_FALSE(editor->isOpen());
    EditorKeyCode key;
    EXPECT_FALSE(editor->onKeyDown(key));
    EXPECT_FALSE(editor->onWheel(1.0f));
  }
  EXPECT_EQ(deleted, 2);
}

TEST(VstEffect, WheelHookOffOnlyForTheHostThatDeliversTheWheel) {
  RecordingHost::vendor = "Steinberg Media";
  { PlugBase plug(&RecordingHost::callback); }
  EXPECT_TRUE(useWheelHook.load());
  RecordingHost::vendor = "Steinberg";
  { PlugBase plug(&RecordingHost::callback); }
  EXPECT_FALSE(useWheelHook.load());
  useWheelHook.store(true);
}
