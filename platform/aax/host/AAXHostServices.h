#pragma once
// The host's side of an effect instance: controller, automation delegate, transport, MIDI nodes and view
// container, as the in-process host provides them.
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/aax/AAX_Host.h"
#include "platform/aax/AAX_Types.h"
#include "platform/aax/AAX_Unknown.h"

namespace aaxhost {

// Owns one reference to a counted object.
template <typename T>
class UnknownPtr {
 public:
  UnknownPtr() = default;
  // Takes over the reference the caller holds (a factory's new object).
  static UnknownPtr adopt(T* object) {
    UnknownPtr p;
    p.object_ = object;
    return p;
  }
  UnknownPtr(UnknownPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  UnknownPtr& operator=(UnknownPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  UnknownPtr(const UnknownPtr&) = delete;
  UnknownPtr& operator=(const UnknownPtr&) = delete;
  ~UnknownPtr() { reset(); }
  void reset() {
    if (object_) std::exchange(object_, nullptr)->Release();
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

class HostController final : public AAX_IController {
 public:
  HostController(AAX_CSampleRate rate, AAX_EStemFormat input, AAX_EStemFormat output)
      : rate_(rate), input_(input), output_(output) {}
  AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override;
  AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override;
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override;
  AAX_Result SetSignalLatency(int32_t samples) override;
  AAX_Result GetSignalLatency(int32_t* samples) const override;
  AAX_IEffectParameters* GetEffectParameters() const override { return parameters_; }
  AAX_IAutomationDelegate* GetAutomationDelegate() const override { return automation_; }

  void setEffectParameters(AAX_IEffectParameters* parameters) { parameters_ = parameters; }
  void setAutomationDelegate(AAX_IAutomationDelegate* automation) { automation_ = automation; }
  int32_t latency() const { return latency_; }
  // Times the effect reported its latency.
  int latencyReports() const { return latencyReports_; }

 private:
  AAX_CSampleRate rate_;
  AAX_EStemFormat input_, output_;
  int32_t latency_ = 0;
  int latencyReports_ = 0;
  AAX_IEffectParameters* parameters_ = nullptr;
  AAX_IAutomationDelegate* automation_ = nullptr;
};

struct AutomationEvent {
  enum class Kind { Touch, Set, Release };
  Kind kind;
  std::string id;
  double value = 0;  // Set only
  bool operator==(const AutomationEvent&) const = default;
};

// Records what the effect asks of the host's automation and holds its set requests until the host
// delivers them (takePending). Requests for parameters that were never registered answer -20001.
class AutomationRecorder final : public AAX_IAutomationDelegate {
 public:
  AAX_Result RegisterParameter(AAX_CParamID id) override;
  AAX_Result UnregisterParameter(AAX_CParamID id) override;
  AAX_Result PostSetValueRequest(AAX_CParamID id, double normalisedValue) override;
  AAX_Result PostTouchRequest(AAX_CParamID id) override;
  AAX_Result PostReleaseRequest(AAX_CParamID id) override;

  bool isRegistered(const std::string& id) const;
  bool isTouched(const std::string& id) const;
  std::vector<AutomationEvent> events() const;
  void clearEvents();
  std::vector<std::pair<std::string, double>> takePending();

 private:
  mutable std::mutex lock_;
  std::set<std::string> registered_;
  std::multiset<std::string> touched_;
  std::vector<AutomationEvent> events_;
  std::vector<std::pair<std::string, double>> pending_;
};

struct TransportState {
  double tempo = 120.0;
  int32_t numerator = 4;
  int32_t denominator = 4;
  bool playing = false;
  bool looping = false;
  int64_t loopStartTicks = 0;
  int64_t loopEndTicks = 0;
  int64_t tickPosition = 0;
  int64_t samplePosition = 0;
};

class HostTransport final : public AAX_ITransport {
 public:
  AAX_Result GetCurrentTempo(double* beatsPerMinute) const override;
  AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const override;
  AAX_Result IsTransportPlaying(bool* playing) const override;
  AAX_Result GetCurrentTickPosition(int64_t* ticks) const override;
  AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* loopStartTicks,
                                    int64_t* loopEndTicks) const override;
  AAX_Result GetCurrentNativeSampleLocation(int64_t* samplePosition) const override;

  TransportState state;
};

// A local MIDI input: the packets of the current render call.
class MidiInputNode final : public AAX_IMIDINode {
 public:
  AAX_CMidiStream* GetNodeBuffer() override { return &stream_; }
  AAX_ITransport* GetTransport() override { return nullptr; }
  // Points the stream at packets (kept by the caller for the render call).
  void setPackets(AAX_CMidiPacket* packets, uint32_t count) { stream_ = {count, packets}; }

 private:
  AAX_CMidiStream stream_;
};

class TransportNode final : public AAX_IMIDINode {
 public:
  explicit TransportNode(HostTransport* transport) : transport_(transport) {}
  AAX_CMidiStream* GetNodeBuffer() override { return nullptr; }
  AAX_ITransport* GetTransport() override { return transport_; }

 private:
  HostTransport* transport_;
};

// A view container whose answers tests set and whose calls they read back. Counted: make it with new,
// hold it in an UnknownPtr.
class HostViewContainer final : public AAX_CUnknownImpl<AAX_IViewContainer> {
 public:
  struct MouseCall {
    bool down;  // else up
    std::string id;
    uint32_t modifiers;
  };

  HostViewContainer(AAX_EViewContainerType type, void* window) : type_(type), window_(window) {}

  AAX_EViewContainerType GetType() const override { return type_; }
  void* GetPtr() const override { return window_; }
  AAX_Result GetModifiers(uint32_t* modifiers) const override;
  AAX_Result SetViewSize(const AAX_Size& size) override;
  AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) override;
  AAX_Result HandleParameterMouseUp(AAX_CParamID id, uint32_t modifiers) override;

  // What the container answers.
  uint32_t modifiers = 0;
  AAX_Result modifiersResult = AAX_SUCCESS;
  AAX_Result mouseDownResult = AAX_ERROR_UNSUPPORTED;  // declines by default
  AAX_Result mouseUpResult = AAX_ERROR_UNSUPPORTED;
  // Called with every size the editor asks for, after it is recorded (a host resizes its window here).
  std::function<void(const AAX_Size&)> onSize;
  // What it was asked.
  std::vector<AAX_Size> sizes;
  std::vector<MouseCall> mouseCalls;

 private:
  AAX_EViewContainerType type_;
  void* window_;
};

// The services object handed to the library at start-up.
class HostServices final : public AAX_CUnknownImpl<IACFUnknown> {};

}  // namespace aaxhost
