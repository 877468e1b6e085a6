#pragma once
// The C++ face of an effect: the operations a host (or our AAX adapter) calls and the effect overrides,
// the record that carries the plain entry points, and the way back to the host. Values the base keeps
// (sample rate, block size, current program) are the defaults; derived effects override what they use.
#include <cstdint>
#include <memory>

#include "platform/vst/AEffEditor.h"
#include "platform/vst/EffectRecord.h"

class AudioEffect {
 public:
  AudioEffect(HostCallback host, std::int32_t numPrograms, std::int32_t numParams);
  virtual ~AudioEffect();
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // Requests that arrive through the record's dispatcher.
  virtual std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                   float opt);

  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(std::int32_t size) { blockSize = size; }

  virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, std::int32_t /*frames*/) {}
  virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, std::int32_t /*frames*/) {}
  // Adds into the outputs instead of replacing them.
  virtual void process(float** /*inputs*/, float** /*outputs*/, std::int32_t /*frames*/) {}

  virtual void setParameter(std::int32_t /*index*/, float /*value*/) {}
  virtual float getParameter(std::int32_t /*index*/) { return 0.0f; }
  // A change the host should record: the new value, then the host is told.
  virtual void setParameterAutomated(std::int32_t index, float value);

  virtual void setProgram(std::int32_t program);
  virtual std::int32_t getProgram() { return curProgram; }
  virtual void setProgramName(const char* /*name*/) {}
  virtual void getProgramName(char* name);

  virtual void getParameterLabel(std::int32_t index, char* label);
  virtual void getParameterDisplay(std::int32_t index, char* text);
  virtual void getParameterName(std::int32_t index, char* text);

  // The effect's state as one block of bytes that stays owned by the effect; its size, 0 for none.
  virtual std::int32_t getChunk(void** data, bool /*isPreset*/);
  virtual std::int32_t setChunk(void* /*data*/, std::int32_t /*size*/, bool /*isPreset*/) { return 0; }

  EffectRecord* getEffectRecord() { return &record; }
  static AudioEffect* fromRecord(EffectRecord* record);
  HostCallback getHostCallback() const { return host; }
  float getSampleRate() const { return sampleRate; }
  std::int32_t getBlockSize() const { return blockSize; }
  std::int32_t getNumInputs() const { return record.numInputs; }
  std::int32_t getNumOutputs() const { return record.numOutputs; }
  std::int32_t getInitialDelay() const { return record.initialDelay; }

  AEffEditor* getEditor() { return editor.get(); }
  // Takes ownership; the effect deletes its editor when it goes (or when another one replaces it).
  void setEditor(AEffEditor* newEditor);

 protected:
  void setUniqueID(std::int32_t id) { record.uniqueID = id; }
  void setNumInputs(std::int32_t count) { record.numInputs = count; }
  void setNumOutputs(std::int32_t count) { record.numOutputs = count; }
  void setInitialDelay(std::int32_t delay) { record.initialDelay = delay; }
  void canProcessReplacing(bool state = true) { setFlag(kEffectFlagCanReplace, state); }
  void canDoubleReplacing(bool state = true) { setFlag(kEffectFlagCanDoubleReplace, state); }
  void programsAreChunks(bool state = true) { setFlag(kEffectFlagProgramChunks, state); }

  // Calls the host; 0 when no host callback was given.
  std::intptr_t callHost(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                         void* ptr = nullptr, float opt = 0.0f);

  float sampleRate = 44100.0f;
  std::int32_t blockSize = 1024;
  std::int32_t numPrograms = 0;
  std::int32_t numParams = 0;
  std::int32_t curProgram = 0;

 private:
  void setFlag(std::int32_t flag, bool state);

  HostCallback host = nullptr;
  EffectRecord record;
  std::unique_ptr<AEffEditor> editor;
};
