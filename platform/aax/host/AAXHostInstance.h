#pragma once
// One effect instance in the in-process host: made for a stem format through the effect's parameters
// factory, initialised, fed parameter values and chunks, and rendered block by block through the
// component's render callback with a render context built from the component's fields.
//
// Automation requests the effect posts are delivered back (UpdateParameterNormalizedValue) at the end of
// each host call that can cause them: setParameter, setChunk, each rendered block and each timer call.
// The timer callback runs once per 10 ms of rendered audio, after the block that completes it, so an
// offline render drives the effect's user-interface timer deterministically.
//
// An Instance is driven from one thread: between render blocks it also does what a host's user-interface
// thread would (timer, automation delivery), never while the render callback runs. The parameters object
// itself may still be called from other threads, as hosts do.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_Descriptions.h"
#include "platform/aax/host/AAXHostLibrary.h"
#include "platform/aax/host/AAXHostServices.h"

namespace aaxhost {

struct ParameterInfo {
  int32_t index = 0;
  std::string id;
  std::string name;
  int32_t steps = 0;
  AAX_EParameterType type = AAX_EParameterType::Continuous;
  bool automatable = false;
  double defaultValue = 0;
  double value = 0;
  std::string text;  // display text of the value
};

struct Chunk {
  AAX_CTypeID id = 0;
  std::string name;
  std::vector<uint8_t> data;
};

struct InstanceOptions {
  int32_t maxBlockSize = 1024;  // longer render calls are split into blocks of this length
};

class Instance {
 public:
  // Null, with the reason in *error, when the effect, a component for the stem format or its parameters
  // factory is missing, or when the effect's initialisation fails.
  static std::unique_ptr<Instance> create(std::shared_ptr<Library> library, const std::string& effectID,
                                          AAX_EStemFormat format, double sampleRate, std::string* error,
                                          InstanceOptions options = {});
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  AAX_IEffectParameters& parameters() const { return *parameters_.get(); }
  const AAX_SComponentDescription& component() const { return *component_; }
  const Library& library() const { return *library_; }
  int inputChannels() const { return inputChannels_; }
  int outputChannels() const { return outputChannels_; }
  double sampleRate() const { return sampleRate_; }
  int32_t latency() const { return controller_.latency(); }
  HostController& controller() { return controller_; }
  AutomationRecorder& automation() { return automation_; }

  // ---- parameters (normalised values) ----
  std::vector<ParameterInfo> parameterList() const;
  std::optional<double> parameter(const std::string& id) const;
  std::string parameterText(const std::string& id) const;
  // The host's delivery of a value (a control or automation lane).
  AAX_Result setParameter(const std::string& id, double normalised);

  // ---- chunks ----
  AAX_Result chunkIDs(std::vector<AAX_CTypeID>* ids) const;
  // Asks the size, makes that much room, fetches; a chunk that claims more than its room is refused.
  AAX_Result getChunk(AAX_CTypeID id, Chunk* chunk) const;
  AAX_Result setChunk(const Chunk& chunk);

  // ---- rendering ----
  void setTransport(const TransportState& state);
  // While playing, the transport's positions advance with the rendered samples.
  const TransportState& transport() const { return transport_.state; }
  // A packet for the next render call; its timestamp is the offset from that call's first sample (later
  // than the call's end: delivered at its last sample).
  void queueMidi(const AAX_CMidiPacket& packet);
  // Renders frames samples. inputs: inputChannels() pointers, or null for silence; outputs:
  // outputChannels() pointers. Inputs and outputs may be the same buffers.
  void render(const float* const* inputs, float* const* outputs, int32_t frames);
  void setTimerCallback(std::function<void()> callback) { timer_ = std::move(callback); }
  int64_t renderedSamples() const { return rendered_; }
  // The host meters of the component's meter field, as the effect left them after the last block.
  std::vector<float> meters() const { return meterValues_; }

  // ---- editor (the effect's GUI procedure) ----
  // Creates and initialises the GUI object; -20004 when the effect registers none.
  AAX_Result createEditor();
  AAX_IEffectGUI* editor() const { return gui_.get(); }
  // Opens the editor in the container (null closes it).
  AAX_Result setEditorContainer(AAX_IViewContainer* container);
  // The host's GUI timer.
  AAX_Result editorIdle();
  // Closes, uninitialises and releases the GUI object.
  void destroyEditor();

  // Delivers the effect's pending set requests.
  void deliverAutomation();

 private:
  Instance(std::shared_ptr<Library> library, double sampleRate, AAX_EStemFormat input,
           AAX_EStemFormat output);
  bool buildContext(std::string* error);
  void renderBlock(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames,
                   bool lastBlock);

  std::shared_ptr<Library> library_;
  const AAX_SEffectDescription* effect_ = nullptr;
  const AAX_SComponentDescription* component_ = nullptr;
  double sampleRate_;
  int inputChannels_, outputChannels_;
  int32_t maxBlock_ = 1024;
  HostController controller_;
  AutomationRecorder automation_;
  HostTransport transport_;
  MidiInputNode midiNode_;
  TransportNode transportNode_{&transport_};
  UnknownPtr<AAX_IEffectParameters> parameters_;
  bool initialised_ = false;
  UnknownPtr<AAX_IEffectGUI> gui_;

  // Render context: one pointer-sized slot per field index.
  std::vector<void*> slots_;
  std::vector<std::vector<float>> inputBuffers_, outputBuffers_;
  std::vector<float*> inputPointers_, outputPointers_;
  int32_t bufferLength_ = 0;
  AAX_CSampleRate contextRate_ = 0;
  AAX_CTimestamp clock_ = 0;
  std::vector<std::vector<uint64_t>> privateData_;
  std::vector<float> meterValues_;
  std::vector<float*> meterPointers_;
  std::vector<AAX_CMidiPacket> queuedMidi_, blockMidi_;

  std::function<void()> timer_;
  int64_t rendered_ = 0;
  int64_t timerTicks_ = 0;
  int64_t anchorTicks_ = 0;        // tick position when the transport was last set
  int64_t playedSinceAnchor_ = 0;  // samples played since
};

}  // namespace aaxhost
