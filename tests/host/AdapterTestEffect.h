#pragma once
// A state-carrying effect for the adapter tests: the parameter table and state of the real bases, a
// render that scales by the gain parameter, and a record of what the adapter handed it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/PlugBaseJSON.h"
#include "platform/vst/Events.h"

class AdapterTestEffect : public PlugBaseJSON {
 public:
  explicit AdapterTestEffect(HostCallback host) : PlugBaseJSON(host) {
    // Construction may call the host (as the real effect's default bank and resume do); nothing may
    // reach it yet.
    constructorAnswers.push_back(callHost(kHostIOChanged));
    constructorAnswers.push_back(callHost(kHostGetTime));
  }

  std::int32_t canDo(const char* text) override {
    if (std::strcmp(text, "bypass") == 0) return handlesBypass ? 1 : 0;
    if (std::strcmp(text, "receiveVstEvents") == 0) return 1;
    return 0;
  }
  bool canChangeChannelCount() override { return true; }
  bool isParameterSwitch(std::int32_t index) override { return index == kBypass; }
  bool setBypass(bool on) override {
    bypassCalls.push_back(on);
    setParameter(kBypass, on ? 1.0f : 0.0f);
    return true;
  }
  std::int32_t processEvents(EventList* list) override {
    eventListSizes.push_back(list->numEvents);
    for (std::int32_t i = 0; i < list->numEvents; ++i) {
      if (const MidiEvent* midi = asMidiEvent(list->events[i])) events.push_back(*midi);
    }
    return 1;
  }
  void setSampleRate(float rate) override {
    PlugBaseJSON::setSampleRate(rate);
    sampleRates.push_back(rate);
  }
  void resume() override { ++resumes; }
  void close() override { ++closes; }
  void processReplacing(float** inputs, float** outputs, std::int32_t frames) override {
    ++renders;
    const TimeInfo* t = getTimeInfo(0);
    if (t) seenTime = *t;
    const float g = 2.0f * getParameter(kGain);
    for (std::int32_t ch = 0; ch < getNumOutputs(); ++ch)
      for (std::int32_t i = 0; i < frames; ++i) outputs[ch][i] = inputs[ch][i] * g;
  }
  // The host hears of a new latency the way the real effect tells it.
  void reportLatency(std::int32_t samples) {
    setInitialDelay(samples);
    ioChanged();
  }
  bool beginEditFromEditor(std::int32_t index) { return beginEdit(index); }
  // The editor's part of the state, changed the way an editor changes it.
  void setEditorSettings(const char* text) {
    editorSettings = text;
    noteStateChange();
  }
  void writeEditorState(JSONValue* root, bool /*isPreset*/) override {
    if (!editorSettings.empty()) jsonAddMember(root, "settings", jsonNewString(editorSettings.c_str()));
  }

  static inline bool handlesBypass = true;
  std::vector<std::intptr_t> constructorAnswers;
  std::vector<bool> bypassCalls;
  std::vector<std::int32_t> eventListSizes;
  std::vector<MidiEvent> events;
  std::vector<float> sampleRates;
  int resumes = 0;
  int closes = 0;
  std::atomic<int> renders{0};
  TimeInfo seenTime;
  std::string editorSettings;
};
