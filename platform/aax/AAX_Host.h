#pragma once
// What the host provides to an effect instance: the controller, the automation delegate, the transport,
// MIDI nodes and the view container. The host implements these; the plug-in only calls them.
#include <cstdint>

#include "platform/aax/AAX_Types.h"
#include "platform/aax/AAX_Unknown.h"

class AAX_IAutomationDelegate;
class AAX_IEffectParameters;
class AAX_ITransport;

// Where the effect learns its run-time setting and reports back its latency.
class AAX_IController {
 public:
  virtual ~AAX_IController() = default;
  virtual AAX_Result GetSampleRate(AAX_CSampleRate* rate) const = 0;
  virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const = 0;
  virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const = 0;
  virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
  virtual AAX_Result GetSignalLatency(int32_t* samples) const = 0;
  // The instance's parameters object (no reference is added), or null before it exists.
  virtual AAX_IEffectParameters* GetEffectParameters() const = 0;
  // The host's automation delegate, or null for a host that does not record automation.
  virtual AAX_IAutomationDelegate* GetAutomationDelegate() const = 0;
};

// The host side of automation. The effect posts requests; the host answers a set request by calling the
// effect's UpdateParameterNormalizedValue when it sees fit (later, and on a thread of its choosing).
class AAX_IAutomationDelegate {
 public:
  virtual ~AAX_IAutomationDelegate() = default;
  virtual AAX_Result RegisterParameter(AAX_CParamID id) = 0;
  virtual AAX_Result UnregisterParameter(AAX_CParamID id) = 0;
  virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalisedValue) = 0;
  virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
  virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;
};

// Transport state of the current render call; positions in ticks of 960000 per quarter note.
class AAX_ITransport {
 public:
  virtual ~AAX_ITransport() = default;
  virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) const = 0;
  virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
  virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
  virtual AAX_Result GetCurrentTickPosition(int64_t* ticks) const = 0;
  virtual AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* loopStartTicks,
                                            int64_t* loopEndTicks) const = 0;
  virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* samplePosition) const = 0;
};
constexpr int64_t AAX_TicksPerQuarterNote = 960000;

// One MIDI message of a render call; timestamp is the sample offset in the call's buffer.
struct AAX_CMidiPacket {
  uint32_t timestamp = 0;
  uint32_t length = 0;  // bytes of data that are valid (at most 4)
  uint8_t data[4] = {0, 0, 0, 0};
  bool isImmediate = false;
};

struct AAX_CMidiStream {
  uint32_t bufferSize = 0;  // packets at buffer
  AAX_CMidiPacket* buffer = nullptr;
};

// A MIDI node of a render context: a local input carries the call's packets, the transport node the
// transport.
class AAX_IMIDINode {
 public:
  virtual ~AAX_IMIDINode() = default;
  // Null for a node that carries no packets.
  virtual AAX_CMidiStream* GetNodeBuffer() = 0;
  // Null for a node that carries no transport.
  virtual AAX_ITransport* GetTransport() = 0;
};

// The host's container that an editor is opened in.
class AAX_IViewContainer : public IACFUnknown {
 public:
  virtual AAX_EViewContainerType GetType() const = 0;
  // The native window for a NativeWindow container, else null.
  virtual void* GetPtr() const = 0;
  virtual AAX_Result GetModifiers(uint32_t* modifiers) const = 0;
  virtual AAX_Result SetViewSize(const AAX_Size& size) = 0;
  // 0 when the host takes the click (for its automation shortcuts); any other result declines it.
  virtual AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) = 0;
  virtual AAX_Result HandleParameterMouseUp(AAX_CParamID id, uint32_t modifiers) = 0;
};
