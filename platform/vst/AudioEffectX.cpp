/*
 * Adds event delivery to the dispatcher and wraps requests to the host as typed calls. Each
 * request goes through callHost, so without a host callback the answers are false, null or an
 * empty string. Opcodes other than kEffectProcessEvents go on to the base dispatcher.
 */
#include "platform/vst/AudioEffectX.h"

AudioEffectX::AudioEffectX(HostCallback host, std::int32_t numPrograms, std::int32_t numParams)
    : AudioEffect(host, numPrograms, numParams) {}

std::intptr_t AudioEffectX::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt) {
  if (opcode == kEffectProcessEvents) return processEvents(static_cast<EventList*>(ptr));
  return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
}

bool AudioEffectX::beginEdit(std::int32_t index) { return callHost(kHostBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(std::int32_t index) { return callHost(kHostEndEdit, index) != 0; }

bool AudioEffectX::ioChanged() { return callHost(kHostIOChanged) != 0; }

TimeInfo* AudioEffectX::getTimeInfo(std::int32_t filter) {
  // The host returns the address as an integer, so an answer of 0 becomes null.
  return reinterpret_cast<TimeInfo*>(callHost(kHostGetTime, 0, filter));
}

void AudioEffectX::wantEvents() { callHost(kHostWantMidi, 0, 1); }

namespace {
// Writes index 63 even when the host gave no answer, so text must really hold 64 bytes.
bool endHostString(std::intptr_t answer, char* text) {
  text[kHostStringSize - 1] = 0;  // a host that fills the whole buffer still leaves a string
  if (answer == 0) text[0] = 0;
  return answer != 0;
}
}  // namespace

bool AudioEffectX::getHostVendorString(char* text) {
  if (!text) return false;
  // Covers a host that answers non-zero without writing: the result is then an empty string.
  text[0] = 0;
  return endHostString(callHost(kHostGetVendorString, 0, 0, text), text);
}

bool AudioEffectX::getHostProductString(char* text) {
  if (!text) return false;
  text[0] = 0;
  return endHostString(callHost(kHostGetProductString, 0, 0, text), text);
}
