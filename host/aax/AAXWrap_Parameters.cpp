/*
 * Adapts an effect with a VST-style interface to the AAX parameters object and its audio callback.
 * Host parameter changes go through the parameter manager into the effect, while the effect's own
 * edits come back through aaxAudioMaster. ResetFieldData stores the instance pointer in a context
 * field, from which algorithmProcess finds the object whose render fills the time info, delivers
 * MIDI and then processes audio. Saved state travels as a chunk cached with its state version, so
 * a size query and the following read agree while the state is unchanged. The bypass flag is
 * atomic because render reads what parameter updates write.
 */
#include "host/aax/AAXWrap_Parameters.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/aax/AAXWrap_DisplayDelegate.h"
#include "platform/aax/AAX_CParameter.h"
#include "platform/aax/AAX_Delegates.h"
#include "platform/vst/Events.h"

namespace {

constexpr std::uint32_t kSteppedIDBase = 0x20646420;     // " dd " read least significant byte first
constexpr std::uint32_t kContinuousIDBase = 0x206C6420;  // " dl "
constexpr std::int32_t kContinuousSteps = 1000;
constexpr std::int32_t kValueInfoIsSwitch = 1;
constexpr std::int32_t kTimeFlagsAlwaysValid =
    kTimeClockValid | kTimeQuarterNotesValid | kTimeTempoValid | kTimeLoopValid | kTimeSignatureValid;

// The user pointer stays null until the constructor has built the effect, so callbacks made during
// construction find no adapter and get 0.
AAXWrap_Parameters* adapterOf(EffectRecord* record) {
  return record ? static_cast<AAXWrap_Parameters*>(record->user) : nullptr;
}

}  // namespace

std::string parameterIDForIndex(std::int32_t index, bool stepped) {
  // The index is added to the whole number, so it may carry into the second byte. Stepped index 1
  // gives 0x20646421, the text "!dd "; index 224 gives 0x20646500, whose zero first byte is
  // dropped, leaving "ed ". Changing a parameter between stepped and continuous changes its ID.
  const std::uint32_t number =
      static_cast<std::uint32_t>(index) + (stepped ? kSteppedIDBase : kContinuousIDBase);
  char bytes[4];
  for (int b = 0; b < 4; ++b) bytes[b] = static_cast<char>((number >> (8 * b)) & 0xFF);
  // Text ends at the first zero byte; only the first byte can be zero for the effect's indices.
  if (bytes[0] == 0) return std::string(bytes + 1, 3);
  return std::string(bytes, 4);
}

bool AAXWrap_DisplayDelegate<float>::ValueToString(float value, AAX_CString* text) const {
  if (!text || !effect_) return false;
  char buffer[64] = {};
  effect_->getParameterDisplayForValue(index_, value, buffer, false);
  // Ends the text even if the effect filled the whole buffer.
  buffer[sizeof buffer - 1] = 0;
  text->Set(buffer);
  return true;
}

AAXWrap_Parameters::AAXWrap_Parameters(EffectFactory factory) {
  effect_ = factory(&AAXWrap_Parameters::aaxAudioMaster);
  for (std::int32_t i = 0; i < kNumParams; ++i)
    ids_[static_cast<std::size_t>(i)] = parameterIDForIndex(i, effect_->getParameterNumSteps(i) != 0);
  // Only now: nothing the effect's construction did (default bank, resume) is the host's business.
  effect_->getEffectRecord()->user = this;
  // Just the answer 1 counts as yes; any other answer leaves bypass to render and keeps MIDI from
  // the effect.
  effectHandlesBypass_ = effect_->canDo("bypass") == 1;
  wantsMidi_ = effect_->canDo("receiveVstEvents") == 1;
}

AAXWrap_Parameters::~AAXWrap_Parameters() {
  effect_->close();
  effect_.reset();
}

AAX_Result AAXWrap_Parameters::EffectInit() {
  // These values stand if a query below writes nothing.
  AAX_CSampleRate rate = 44100.0f;
  AAX_EStemFormat format = AAX_StemFormat_Stereo;
  Controller()->GetSampleRate(&rate);
  Controller()->GetOutputStemFormat(&format);
  // Inputs and outputs both take the output stem's channel count. The counts and the sample rate
  // are set before resume, so the effect starts with its final layout and rate.
  if (effect_->canChangeChannelCount()) {
    EffectRecord* record = effect_->getEffectRecord();
    record->numOutputs = AAX_StemFormatChannelCount(format);
    record->numInputs = AAX_StemFormatChannelCount(format);
  }
  effect_->setSampleRate(rate);
  effect_->resume();

  // The effect's parameters are added first and in order, so an index in the parameter manager is
  // also the effect's index; the update and value-info methods rely on this. Each default is the
  // effect's value at this moment.
  for (std::int32_t i = 0; i < kNumParams; ++i) {
    char name[kParameterTextSize] = {};
    effect_->getParameterName(i, name);
    const std::int32_t steps = effect_->getParameterNumSteps(i);
    auto parameter = std::make_unique<AAX_CParameter<float>>(
        parameterID(i).c_str(), AAX_CString(name), effect_->getParameter(i),
        AAX_CLinearTaperDelegate<float, 0>(0.0f, 1.0f), AAXWrap_DisplayDelegate<float>(effect_.get(), i),
        true);
    // A step count of 0 means continuous and gets 1000 steps. A count of 1 becomes 2, since a
    // single position could not be switched; larger counts pass unchanged.
    if (steps == 0) {
      parameter->SetNumberOfSteps(kContinuousSteps);
    } else {
      parameter->SetNumberOfSteps(static_cast<std::uint32_t>(steps == 1 ? 2 : steps));
      parameter->SetType(AAX_EParameterType::Discrete);
    }
    ParameterManager().AddParameter(std::move(parameter));
  }
  auto bypass = std::make_unique<AAX_CParameter<bool>>(
      kMasterBypassID, AAX_CString("Master Bypass"), false, AAX_CBinaryTaperDelegate<bool>(),
      AAX_CBinaryDisplayDelegate<bool>("off", "bypass"), true);
  bypass->SetNumberOfSteps(2);
  bypass->SetType(AAX_EParameterType::Discrete);
  // A borrowed pointer, taken before ownership moves to the manager; updates compare against it to
  // recognise bypass.
  masterBypassParameter_ = bypass.get();
  ParameterManager().AddParameter(std::move(bypass));
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_Parameters::ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) {
  if (size > 0 && !data) return AAX_ERROR_NULL_ARGUMENT;
  // A field starts as zeros, and the instance field then receives this object's address if it has
  // room for a pointer. algorithmProcess reads that address back to find the object to render.
  if (size > 0) std::memset(data, 0, size);
  if (field == kFieldInstance && size >= sizeof(AAXWrap_Parameters*)) {
    AAXWrap_Parameters* self = this;
    std::memcpy(data, &self, sizeof self);
  }
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_Parameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                              AAX_EUpdateSource /*source*/) {
  AAX_IParameter* parameter = ParameterManager().GetParameterByID(id);
  // An unknown ID is refused before anything changes.
  if (!parameter) return AAX_ERROR_UNKNOWN_PARAMETER_ID;
  parameter->UpdateNormalizedValue(value);
  // The result is kept for the return value; the effect is updated even when marking the parameter
  // dirty fails.
  const AAX_Result result = PacketDispatcher().SetDirty(id);
  const std::int32_t index = ParameterManager().GetParameterIndex(id);
  if (parameter == masterBypassParameter_) {
    bool on = false;
    parameter->GetValueAsBool(&on);
    // Relaxed order is enough because render reads the flag alone and no other data depends on it.
    masterBypassValue_.store(on, std::memory_order_relaxed);
    // An effect that handles bypass is told here and keeps receiving audio; for any other, render
    // copies input to output.
    if (effectHandlesBypass_) effect_->setBypass(on);
  }
  // What the parameter kept: the host's value clamped to 0..1, a value that is not a number ignored.
  effect_->setParameter(index, static_cast<float>(parameter->GetNormalizedValue()));
  updateCount_.fetch_add(1, std::memory_order_relaxed);
  return result;
}

AAX_Result AAXWrap_Parameters::GetParameterValueInfo(AAX_CParamID id, std::int32_t selector,
                                                     std::int32_t* value) const {
  if (!value) return AAX_ERROR_NULL_ARGUMENT;
  *value = 0;
  const std::int32_t index = ParameterManager().GetParameterIndex(id);
  // The index is checked before the effect is asked about it, so an unknown ID or the bypass
  // parameter does not reach the effect. On refusal the value stays 0.
  if (selector != kValueInfoIsSwitch || !isEffectIndex(index) || !effect_->isParameterSwitch(index))
    return AAX_ERROR_UNSUPPORTED;
  *value = ParameterManager().GetParameter(index)->GetNormalizedValue() != 0.0 ? 1 : 0;
  return AAX_SUCCESS;
}

// This count must match the cases of GetChunkIDFromIndex: the base class's settings chunk and the
// effect's bank chunk.
AAX_Result AAXWrap_Parameters::GetNumberOfChunks(std::int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_ARGUMENT;
  *count = 2;
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_Parameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  switch (index) {
    case 0:
      *id = AAX_SettingsChunkID;
      return AAX_SUCCESS;
    case 1:
      *id = kHalvorstineChunkID;
      return AAX_SUCCESS;
    default:
      *id = 0;
      return AAX_ERROR_BAD_CHUNK_INDEX;
  }
}

AAXWrap_Parameters::BankChunk AAXWrap_Parameters::makeBankChunk() {
  // The same bytes as the effect's getChunk, made into our own buffer: the effect keeps a single buffer
  // for getChunk, which another caller's getChunk may replace while this one still copies it.
  BankChunk made;
  std::vector<char> chunk;
  if (effect_->buildChunk(false, chunk, &made.version)) made.bytes.assign(chunk.begin(), chunk.end());
  // The lock covers the cache and not the slower build. If one caller stores version 6 before
  // another finishes version 5, the cache keeps 6, yet the second caller still returns its own 5.
  // A build that fails yields empty bytes.
  const std::lock_guard<std::mutex> guard(chunkLock_);
  // Two callers may finish out of order; the cache keeps the newer state.
  if (!chunkCache_ || chunkCache_->version <= made.version) chunkCache_ = made;
  return made;
}

AAX_Result AAXWrap_Parameters::GetChunkSize(AAX_CTypeID id, std::uint32_t* size) {
  if (!size) return AAX_ERROR_NULL_ARGUMENT;
  // The settings chunk is left to the base class. A size query for the bank chunk builds the state
  // and fills the cache that GetChunk can then hand out.
  if (id != kHalvorstineChunkID) return AAX_CEffectParameters::GetChunkSize(id, size);
  *size = static_cast<std::uint32_t>(makeBankChunk().bytes.size());
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_Parameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) {
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  if (id != kHalvorstineChunkID) return AAX_CEffectParameters::GetChunk(id, chunk);
  // The bytes of the last size query while nothing has changed since; else the state as it is now. A
  // chunk that has outgrown the room the host made is refused, and the host's next size query is told
  // its new size.
  std::vector<std::uint8_t> bytes;
  {
    // Held for this block alone: makeBankChunk takes the same mutex, and a std::mutex locked twice
    // by one thread can deadlock.
    const std::lock_guard<std::mutex> guard(chunkLock_);
    if (chunkCache_ && chunkCache_->version == effect_->getStateVersion()) bytes = chunkCache_->bytes;
  }
  // Empty means the cache was missing, outdated or held a build without bytes; in each case the
  // state is built again.
  if (bytes.empty()) bytes = makeBankChunk().bytes;
  if (!chunk->Assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return AAX_ERROR_UNSUPPORTED;
  chunk->chunkID = id;
  chunk->SetName("Plugin Chunk");
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_Parameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  if (id != kHalvorstineChunkID) return AAX_CEffectParameters::SetChunk(id, chunk);
  // A null pointer is accepted with size 0, which passes an empty copy on.
  if (chunk->size > 0 && !chunk->data) return AAX_ERROR_NULL_ARGUMENT;
  // setChunk takes a signed 32-bit size, so 0x80000000 bytes or more would not fit.
  if (chunk->size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
    return AAX_ERROR_UNSUPPORTED;
  // The effect may keep pointers into what it reads only for the call, but the host's bytes stay the
  // host's: the effect reads a copy.
  std::vector<char> copy(chunk->data, chunk->data + chunk->size);
  effect_->setChunk(copy.data(), static_cast<std::int32_t>(copy.size()), false);
  return AAX_SUCCESS;
}

std::intptr_t AAXWrap_Parameters::aaxAudioMaster(EffectRecord* record, std::int32_t opcode,
                                                 std::int32_t index, std::intptr_t /*value*/, void* /*ptr*/,
                                                 float opt) {
  AAXWrap_Parameters* self = adapterOf(record);
  if (!self) return 0;
  // Tested once for the three edit requests below, since parameterID looks up the index in a table
  // sized for the effect's parameters.
  const bool parameter = self->isEffectIndex(index);
  switch (opcode) {
    case kHostIOChanged:
      // The controller may not be attached yet; the latency is then not reported from here.
      if (self->Controller()) self->Controller()->SetSignalLatency(record->initialDelay);
      return 0;
    case kHostGetTime:
      // The effect gets the address of the struct itself, not a copy; render rewrites it in place
      // for each block before MIDI and audio reach the effect.
      return reinterpret_cast<std::intptr_t>(&self->timeInfo_);
    case kHostBeginEdit:
      if (parameter) self->TouchParameter(self->parameterID(index).c_str());
      return 0;
    case kHostEndEdit:
      if (parameter) self->ReleaseParameter(self->parameterID(index).c_str());
      return 0;
    case kHostAutomate:
      // The edit goes through the host-side parameter and does not write the effect's value here.
      if (parameter) self->SetParameterNormalizedValue(self->parameterID(index).c_str(), opt);
      return 0;
    default:
      return 0;
  }
}

// The host passes a range of context pointers, with last one past the end. An entry without a
// context, an instance field or an instance in that field is skipped, and the others still render.
void AAXWrap_Parameters::algorithmProcess(void* const first[], const void* last) {
  for (void* const* entry = first; entry != last; ++entry) {
    const auto* context = static_cast<const AAXWrap_Context*>(*entry);
    if (!context || !context->instance) continue;
    if (AAXWrap_Parameters* self = *context->instance) self->render(*context);
  }
}

void AAXWrap_Parameters::render(const AAXWrap_Context& c) {
  // A missing or negative length becomes 0 frames.
  const std::int32_t frames = c.bufferLength ? std::max<std::int32_t>(0, *c.bufferLength) : 0;

  TimeInfo& t = timeInfo_;
  // Optional inputs: an absent one keeps the value of the previous block.
  if (c.sampleRate) t.sampleRate = *c.sampleRate;
  if (c.clock) t.clockNanoseconds = static_cast<double>(*c.clock);
  // Rebuilt for every block, so playing and looping do not linger after the transport stops.
  t.flags = kTimeFlagsAlwaysValid;
  if (AAX_ITransport* transport = c.transport ? c.transport->GetTransport() : nullptr) {
    // Tempo and meter start from the last known values, so a query that writes nothing keeps them;
    // positions and flags start from zero instead.
    double tempo = t.tempo;
    std::int32_t numerator = t.timeSigNumerator, denominator = t.timeSigDenominator;
    bool playing = false, looping = false;
    std::int64_t loopStart = 0, loopEnd = 0, ticks = 0, samplePosition = 0;
    transport->GetCurrentTempo(&tempo);
    transport->GetCurrentMeter(&numerator, &denominator);
    transport->IsTransportPlaying(&playing);
    transport->GetCurrentLoopPosition(&looping, &loopStart, &loopEnd);
    transport->GetCurrentTickPosition(&ticks);
    transport->GetCurrentNativeSampleLocation(&samplePosition);
    constexpr double ticksPerQuarter = static_cast<double>(AAX_TicksPerQuarterNote);
    t.tempo = tempo;
    t.timeSigNumerator = numerator;
    t.timeSigDenominator = denominator;
    // Host ticks become quarter notes: a count of three times ticksPerQuarter gives 3.0.
    t.loopStartPosition = static_cast<double>(loopStart) / ticksPerQuarter;
    t.loopEndPosition = static_cast<double>(loopEnd) / ticksPerQuarter;
    t.quarterNotePosition = static_cast<double>(ticks) / ticksPerQuarter;
    t.samplePosition = static_cast<double>(samplePosition);
    if (playing) t.flags |= kTimePlaying;
    if (looping) t.flags |= kTimeLooping;
  }

  EffectRecord* record = effect_->getEffectRecord();
  // MIDI is delivered before the audio of the same block, with each packet's timestamp as its
  // frame offset, so the effect knows the events when it processes the samples.
  if (c.midi && wantsMidi_) {
    if (const AAX_CMidiStream* stream = c.midi->GetNodeBuffer(); stream && stream->buffer) {
      for (std::uint32_t i = 0; i < stream->bufferSize; ++i) {
        const AAX_CMidiPacket& packet = stream->buffer[i];
        MidiEvent event;
        event.deltaFrames = static_cast<std::int32_t>(packet.timestamp);
        event.flags = packet.isImmediate ? kMidiEventRealtime : 0;
        // The copy stops at four bytes even if the packet states a greater length.
        std::memcpy(event.data, packet.data, std::min<std::uint32_t>(packet.length, 4));
        // The event and its list live on the stack, so they are valid just for this one dispatcher
        // call, which carries a single event.
        Event* events[1] = {reinterpret_cast<Event*>(&event)};
        EventList list{1, events};
        record->dispatcher(record, kEffectProcessEvents, 0, 0, &list, 0.0f);
      }
    }
  }

  // This test comes after the time and MIDI work, so a context without audio buffers still updates
  // both.
  if (!c.inputs || !c.outputs) return;
  if (!effectHandlesBypass_ && masterBypassValue_.load(std::memory_order_relaxed)) {
    // Channels present on both sides are copied and further outputs are silenced: with one input
    // and two outputs, channel 0 is copied and channel 1 filled with zeros.
    const std::int32_t shared = std::min(record->numInputs, record->numOutputs);
    for (std::int32_t ch = 0; ch < record->numOutputs; ++ch) {
      float* out = c.outputs[ch];
      if (ch < shared) {
        // When the host processes in place the samples are already there; memmove also allows
        // buffers that partly overlap.
        if (out != c.inputs[ch])
          std::memmove(out, c.inputs[ch], sizeof(float) * static_cast<std::size_t>(frames));
      } else {
        std::fill(out, out + frames, 0.0f);
      }
    }
    return;
  }
  // The effect's entry point takes non-const pointer arrays, hence the casts; the channel counts
  // are those in its record.
  record->processReplacing(record, const_cast<float**>(c.inputs), const_cast<float**>(c.outputs), frames);
}

AAX_IEffectParameters* createEffectParameters() { return new AAXWrap_Parameters(); }
