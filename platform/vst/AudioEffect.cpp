/*
 * Bridges a plain record of function pointers and a C++ effect object. A host call enters through
 * one of those pointers, fromRecord turns the record back into the object, and a virtual call
 * reaches the derived effect. Calls to the host leave through callHost, which passes the same
 * record along. The effect also owns its editor, and setEditor keeps the record's editor flag in
 * step with it.
 */
#include "platform/vst/AudioEffect.h"

namespace {

std::intptr_t dispatchThroughRecord(EffectRecord* record, std::int32_t opcode, std::int32_t index,
                                    std::intptr_t value, void* ptr, float opt) {
  // A null record or a cleared object pointer answers 0; the process entry points below then leave
  // the outputs untouched.
  AudioEffect* effect = AudioEffect::fromRecord(record);
  return effect ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void processThroughRecord(EffectRecord* record, float** inputs, float** outputs, std::int32_t frames) {
  if (AudioEffect* effect = AudioEffect::fromRecord(record)) effect->process(inputs, outputs, frames);
}

void processReplacingThroughRecord(EffectRecord* record, float** inputs, float** outputs,
                                   std::int32_t frames) {
  if (AudioEffect* effect = AudioEffect::fromRecord(record))
    effect->processReplacing(inputs, outputs, frames);
}

void processDoubleThroughRecord(EffectRecord* record, double** inputs, double** outputs,
                                std::int32_t frames) {
  if (AudioEffect* effect = AudioEffect::fromRecord(record))
    effect->processDoubleReplacing(inputs, outputs, frames);
}

}  // namespace

AudioEffect::AudioEffect(HostCallback hostCallback, std::int32_t programs, std::int32_t params)
    : numPrograms(programs), numParams(params), host(hostCallback) {
  record.dispatcher = dispatchThroughRecord;
  record.process = processThroughRecord;
  record.processReplacing = processReplacingThroughRecord;
  record.processDoubleReplacing = processDoubleThroughRecord;
  record.numPrograms = programs;
  record.numParams = params;
  // One input and two outputs are only starting counts; derived effects can change them with
  // setNumInputs and setNumOutputs.
  record.numInputs = 1;
  record.numOutputs = 2;
  record.object = this;
}

AudioEffect::~AudioEffect() {
  // Move the editor out first: an editor that unregisters itself while it is deleted must find the
  // effect without one rather than delete itself twice.
  std::unique_ptr<AEffEditor> owned = std::move(editor);
  owned.reset();
  // Cleared only after the editor is gone, so the editor's destructor can still get from the
  // record to the effect.
  record.object = nullptr;
}

AudioEffect* AudioEffect::fromRecord(EffectRecord* record) {
  return record ? static_cast<AudioEffect*>(record->object) : nullptr;
}

std::intptr_t AudioEffect::dispatcher(std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
  switch (opcode) {
    case kEffectOpen:
      open();
      return 0;
    case kEffectClose:
      close();
      return 0;
    default:
      return 0;
  }
}

void AudioEffect::setParameterAutomated(std::int32_t index, float value) {
  // The effect takes the value first, so a host that reads the parameter back during the callback
  // can see the new one.
  setParameter(index, value);
  callHost(kHostAutomate, index, 0, nullptr, value);
}

void AudioEffect::setProgram(std::int32_t program) {
  // With 4 programs, 0 to 3 are accepted, while -1 and 4 leave the current program as it was.
  if (program >= 0 && program < numPrograms) curProgram = program;
}

void AudioEffect::getProgramName(char* name) {
  if (name) *name = 0;
}

void AudioEffect::getParameterLabel(std::int32_t, char* label) {
  if (label) *label = 0;
}

void AudioEffect::getParameterDisplay(std::int32_t, char* text) {
  if (text) *text = 0;
}

void AudioEffect::getParameterName(std::int32_t, char* text) {
  if (text) *text = 0;
}

std::int32_t AudioEffect::getChunk(void** data, bool) {
  if (data) *data = nullptr;
  return 0;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
  // Without this check, setting the current editor again would delete it through old and leave
  // editor dangling.
  if (newEditor == editor.get()) return;
  std::unique_ptr<AEffEditor> old = std::move(editor);
  editor.reset(newEditor);
  setFlag(kEffectFlagHasEditor, newEditor != nullptr);
  old.reset();
}

std::intptr_t AudioEffect::callHost(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                    float opt) {
  return host ? host(&record, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(std::int32_t flag, bool state) {
  if (state)
    record.flags |= flag;
  else
    record.flags &= ~flag;
}
