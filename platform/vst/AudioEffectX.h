#pragma once
// The extended effect face: edit gestures, events, pins, host strings, latency changes, transport.
#include <cstdint>

#include "platform/vst/AudioEffect.h"
#include "platform/vst/Events.h"
#include "platform/vst/PinProperties.h"
#include "platform/vst/TimeInfo.h"

// Vendor and product strings, both directions, are at most this long with their NUL.
constexpr int kHostStringSize = 64;

enum PlugCategory : std::int32_t {
  kPlugCategoryUnknown = 0,
  kPlugCategoryEffect = 1,
};

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(HostCallback host, std::int32_t numPrograms, std::int32_t numParams);
  ~AudioEffectX() override = default;

  std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                           float opt) override;

  // The host starts and ends recording a user's gesture on a parameter; true when the host answered.
  virtual bool beginEdit(std::int32_t index);
  virtual bool endEdit(std::int32_t index);
  virtual bool getProgramNameIndexed(std::int32_t /*category*/, std::int32_t /*index*/, char* /*text*/) {
    return false;
  }
  virtual bool getInputProperties(std::int32_t /*index*/, PinProperties* /*properties*/) { return false; }
  virtual bool getOutputProperties(std::int32_t /*index*/, PinProperties* /*properties*/) { return false; }
  virtual bool setBypass(bool /*on*/) { return false; }
  virtual std::int32_t processEvents(EventList* /*events*/) { return 0; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual std::int32_t getVendorVersion() { return 0; }
  virtual std::int32_t getPlugCategory() { return kPlugCategoryUnknown; }
  virtual std::intptr_t vendorSpecific(std::int32_t /*a*/, std::intptr_t /*b*/, void* /*ptr*/,
                                       float /*value*/) {
    return 0;
  }
  // 1 when the effect can do what the text names, 0 when not.
  virtual std::int32_t canDo(const char* /*text*/) { return 0; }

  // Tells the host that channel counts or the initial delay changed; true when it answered.
  bool ioChanged();
  // The host's transport, or null when the host gives none.
  TimeInfo* getTimeInfo(std::int32_t filter);
  // Asks the host for MIDI input.
  void wantEvents();
  // The host's names (empty when it does not answer); text holds kHostStringSize bytes.
  bool getHostVendorString(char* text);
  bool getHostProductString(char* text);
};
