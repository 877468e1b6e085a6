/*
 * Builds one effect instance from a library's description and drives it as a host would. create()
 * picks the component, makes and initialises the parameters object, then buildContext() points one
 * slot per field at buffers and values this object owns. render() splits a call into blocks, and
 * renderBlock() fills those buffers, runs the component's callback on the slots, copies the result
 * out and advances the clocks. The slots are set up once, so later code changes the values behind
 * them and must not resize the storage they point to. Requests the effect posts are collected in
 * automation_ and handed back by deliverAutomation() once the call that caused them has returned.
 */
#include "platform/aax/host/AAXHostInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace aaxhost {

namespace {

// Takes the first component whose output format matches; one that states no output format is
// passed over. A component without an input format is taken to have the same input as output, so
// an effect states it only where the two differ, as with mono in and stereo out.
const AAX_SComponentDescription* componentFor(const AAX_SEffectDescription& effect, AAX_EStemFormat format,
                                              AAX_EStemFormat* input) {
  for (const AAX_SComponentDescription& c : effect.components) {
    int32_t out = 0, in = 0;
    if (!c.properties.GetProperty(AAX_EProperty::OutputStemFormat, &out) ||
        static_cast<uint32_t>(out) != format)
      continue;
    *input = c.properties.GetProperty(AAX_EProperty::InputStemFormat, &in) ? static_cast<AAX_EStemFormat>(in)
                                                                           : format;
    return &c;
  }
  return nullptr;
}

}  // namespace

Instance::Instance(std::shared_ptr<Library> library, double sampleRate, AAX_EStemFormat input,
                   AAX_EStemFormat output)
    : library_(std::move(library)),
      sampleRate_(sampleRate),
      inputChannels_(AAX_StemFormatChannelCount(input)),
      outputChannels_(AAX_StemFormatChannelCount(output)),
      controller_(static_cast<AAX_CSampleRate>(sampleRate), input, output) {}

std::unique_ptr<Instance> Instance::create(std::shared_ptr<Library> library, const std::string& effectID,
                                           AAX_EStemFormat format, double sampleRate, std::string* error,
                                           InstanceOptions options) {
  std::string ignored;
  if (!error) error = &ignored;
  if (!library) {
    *error = "no library";
    return nullptr;
  }
  // Written as !(sampleRate > 0) because a NaN fails every comparison and would slip past
  // sampleRate <= 0. A block size of zero would keep render() from ever advancing.
  if (!(sampleRate > 0) || !std::isfinite(sampleRate) || options.maxBlockSize <= 0) {
    *error = "the sample rate and block size must be positive";
    return nullptr;
  }
  const AAX_SEffectDescription* effect = library->effect(effectID);
  if (!effect) {
    *error = "the library has no effect " + effectID;
    return nullptr;
  }
  AAX_EStemFormat input = format;
  const AAX_SComponentDescription* component = componentFor(*effect, format, &input);
  if (!component || !component->processProc) {
    *error = "the effect has no component for stem format " + std::to_string(format);
    return nullptr;
  }
  const AAX_SProcEntry* factory = library->classFactory(effectID, AAX_ProcPtrID_EffectParameters);
  if (!factory || !factory->createParameters) {
    *error = "the effect has no parameters factory";
    return nullptr;
  }

  // From here on an early return destroys the instance, and the destructor undoes just the steps
  // that were reached.
  std::unique_ptr<Instance> instance(new Instance(library, sampleRate, input, format));
  instance->effect_ = effect;
  instance->component_ = component;
  instance->maxBlock_ = options.maxBlockSize;
  instance->parameters_ = UnknownPtr<AAX_IEffectParameters>::adopt(factory->createParameters());
  if (!instance->parameters_) {
    *error = "the parameters factory made no object";
    return nullptr;
  }
  // Both are set before Initialize, which receives the controller, so calls the effect makes on it
  // during initialisation already find them.
  instance->controller_.setEffectParameters(instance->parameters_.get());
  instance->controller_.setAutomationDelegate(&instance->automation_);
  const AAX_Result result = instance->parameters_->Initialize(&instance->controller_);
  // Set before the result is looked at, so an Initialize that failed is still paired with
  // Uninitialize in the destructor.
  instance->initialised_ = true;
  if (result != AAX_SUCCESS) {
    *error = "the effect's initialisation answered " + std::to_string(result);
    return nullptr;
  }
  if (!instance->buildContext(error)) return nullptr;
  // Hands back what the effect posted while it was initialised and its fields were reset, so the
  // caller gets a settled instance.
  instance->deliverAutomation();
  return instance;
}

// The editor goes first, while the parameters and the controller it was given still exist.
// library_ is the first member and so is destroyed last, which keeps the library's code loaded
// while the effect's objects are released.
Instance::~Instance() {
  destroyEditor();
  if (parameters_ && initialised_) parameters_->Uninitialize();
  parameters_.reset();
}

// Runs once per instance, after Initialize, because it asks the parameters object to fill the
// private data. A second run would append to the pointer lists.
bool Instance::buildContext(std::string* error) {
  AAX_CFieldIndex last = -1;
  // The slots are addressed by field index, so the highest index sets the size: indices 0, 1 and 4
  // give five slots, with 2 and 3 left null. Without fields, last stays -1 and the table is empty.
  for (const AAX_SFieldDescription& f : component_->fields) last = std::max(last, f.index);
  slots_.assign(static_cast<size_t>(last + 1), nullptr);

  inputBuffers_.assign(inputChannels_, std::vector<float>(maxBlock_, 0.0f));
  outputBuffers_.assign(outputChannels_, std::vector<float>(maxBlock_, 0.0f));
  for (auto& b : inputBuffers_) inputPointers_.push_back(b.data());
  for (auto& b : outputBuffers_) outputPointers_.push_back(b.data());
  contextRate_ = static_cast<AAX_CSampleRate>(sampleRate_);
  // Room for 256 packets up front, so queueing and sorting out up to that many does not grow
  // either list.
  blockMidi_.reserve(256);
  queuedMidi_.reserve(256);

  size_t meterCount = 0;
  for (const AAX_SFieldDescription& f : component_->fields)
    if (f.kind == AAX_EFieldKind::Meters) meterCount += f.meterIDs.size();
  // Sized once, so the slots' pointers into these stay valid.
  meterValues_.assign(meterCount, 0.0f);
  privateData_.reserve(component_->fields.size());

  for (float& v : meterValues_) meterPointers_.push_back(&v);
  size_t meterBase = 0;
  for (const AAX_SFieldDescription& f : component_->fields) {
    void*& slot = slots_[f.index];
    switch (f.kind) {
      case AAX_EFieldKind::AudioIn:
        slot = inputPointers_.data();
        break;
      case AAX_EFieldKind::AudioOut:
        slot = outputPointers_.data();
        break;
      case AAX_EFieldKind::BufferLength:
        slot = &bufferLength_;
        break;
      case AAX_EFieldKind::SampleRate:
        slot = &contextRate_;
        break;
      case AAX_EFieldKind::Clock:
        slot = &clock_;
        break;
      case AAX_EFieldKind::MIDINode:
        // Converted to the interface before it becomes a void*, since the reader of the slot gets
        // no type with it and a pointer to the derived node could have another address.
        slot = f.nodeType == AAX_EMIDINodeType::Transport ? static_cast<AAX_IMIDINode*>(&transportNode_)
                                                          : static_cast<AAX_IMIDINode*>(&midiNode_);
        break;
      case AAX_EFieldKind::PrivateData: {
        // Stored as 64-bit words to give the data 8-byte alignment, rounded up: 20 bytes become
        // (20 + 7) / 8 = 3 words. A field of size zero still gets one word, so its slot is never
        // null.
        privateData_.emplace_back(std::max<size_t>(1, (f.dataSize + 7) / 8), 0);
        slot = privateData_.back().data();
        const AAX_Result result = parameters_->ResetFieldData(f.index, slot, f.dataSize);
        if (result != AAX_SUCCESS) {
          *error =
              "ResetFieldData of field " + std::to_string(f.index) + " answered " + std::to_string(result);
          return false;
        }
        break;
      }
      case AAX_EFieldKind::Meters:
        // A meter slot points to a run of float pointers, one per meter. With fields of 2 and 3
        // meters, the first run starts at pointer 0 and the second at pointer 2.
        slot = meterPointers_.data() + meterBase;
        meterBase += f.meterIDs.size();
        break;
    }
  }
  return true;
}

std::vector<ParameterInfo> Instance::parameterList() const {
  std::vector<ParameterInfo> list;
  int32_t count = 0;
  if (parameters_->GetNumberOfParameters(&count) != AAX_SUCCESS) return list;
  for (int32_t i = 0; i < count; ++i) {
    ParameterInfo info;
    info.index = i;
    AAX_CString text;
    // A parameter without an ID is left out, so use info.index and not the place in the list. The
    // queries below may fail singly, and name and text then keep their defaults.
    if (parameters_->GetParameterIDFromIndex(i, &text) != AAX_SUCCESS) continue;
    info.id = text.str();
    const char* id = info.id.c_str();
    if (parameters_->GetParameterName(id, &text) == AAX_SUCCESS) info.name = text.str();
    parameters_->GetParameterNumberOfSteps(id, &info.steps);
    parameters_->GetParameterType(id, &info.type);
    parameters_->GetParameterIsAutomatable(id, &info.automatable);
    parameters_->GetParameterDefaultNormalizedValue(id, &info.defaultValue);
    parameters_->GetParameterNormalizedValue(id, &info.value);
    if (parameters_->GetParameterValueString(id, &text, 64) == AAX_SUCCESS) info.text = text.str();
    list.push_back(std::move(info));
  }
  return list;
}

std::optional<double> Instance::parameter(const std::string& id) const {
  double value = 0;
  if (parameters_->GetParameterNormalizedValue(id.c_str(), &value) != AAX_SUCCESS) return std::nullopt;
  return value;
}

std::string Instance::parameterText(const std::string& id) const {
  AAX_CString text;
  if (parameters_->GetParameterValueString(id.c_str(), &text, 64) != AAX_SUCCESS) return {};
  return text.str();
}

AAX_Result Instance::setParameter(const std::string& id, double normalised) {
  // std::clamp would let a NaN through to the effect, so it is refused here. Values outside the
  // range are pulled in: 1.5 arrives as 1.0.
  if (std::isnan(normalised)) return AAX_ERROR_UNSUPPORTED;
  const AAX_Result result = parameters_->UpdateParameterNormalizedValue(
      id.c_str(), std::clamp(normalised, 0.0, 1.0), AAX_EUpdateSource::Parameter);
  deliverAutomation();
  return result;
}

void Instance::deliverAutomation() {
  // A delivery can make the effect post more; bounded, so two parameters that answer each other cannot
  // hang the host.
  for (int round = 0; round < 16; ++round) {
    // Each round works on its own batch, so requests made during delivery do not disturb the loop
    // over it. What is left after sixteen rounds waits for the next delivery.
    const auto pending = automation_.takePending();
    if (pending.empty()) return;
    for (const auto& [id, value] : pending)
      parameters_->UpdateParameterNormalizedValue(id.c_str(), value, AAX_EUpdateSource::Parameter);
  }
}

// On a failure part way, *ids keeps the IDs read before it.
AAX_Result Instance::chunkIDs(std::vector<AAX_CTypeID>* ids) const {
  if (!ids) return AAX_ERROR_NULL_ARGUMENT;
  ids->clear();
  int32_t count = 0;
  AAX_Result result = parameters_->GetNumberOfChunks(&count);
  if (result != AAX_SUCCESS) return result;
  for (int32_t i = 0; i < count; ++i) {
    AAX_CTypeID id = 0;
    result = parameters_->GetChunkIDFromIndex(i, &id);
    if (result != AAX_SUCCESS) return result;
    ids->push_back(id);
  }
  return AAX_SUCCESS;
}

// *chunk is written only after the last check, so a failed fetch leaves the caller's chunk as it
// was.
AAX_Result Instance::getChunk(AAX_CTypeID id, Chunk* chunk) const {
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  uint32_t size = 0;
  AAX_Result result = parameters_->GetChunkSize(id, &size);
  if (result != AAX_SUCCESS) return result;
  std::vector<uint8_t> room(size);
  AAX_SPlugInChunk record;
  record.capacity = size;
  record.data = room.data();
  result = parameters_->GetChunk(id, &record);
  if (result != AAX_SUCCESS) return result;
  if (record.size > record.capacity) return AAX_ERROR_UNSUPPORTED;
  // The effect may use less than it asked for, so the unused tail is cut off.
  room.resize(record.size);
  chunk->id = id;
  // strnlen stops at the end of the array, so a name that fills it without a terminator is still
  // read correctly.
  chunk->name.assign(record.name, strnlen(record.name, sizeof record.name));
  chunk->data = std::move(room);
  return AAX_SUCCESS;
}

AAX_Result Instance::setChunk(const Chunk& chunk) {
  // The effect gets its own copy, as a host hands out bytes from its project.
  std::vector<uint8_t> bytes = chunk.data;
  AAX_SPlugInChunk record;
  record.chunkID = chunk.id;
  record.SetName(chunk.name.c_str());
  record.size = record.capacity = static_cast<uint32_t>(bytes.size());
  record.data = bytes.data();
  const AAX_Result result = parameters_->SetChunk(chunk.id, &record);
  deliverAutomation();
  return result;
}

// Starts a new anchor: renderBlock() computes ticks from this position and the samples played
// since.
void Instance::setTransport(const TransportState& state) {
  transport_.state = state;
  anchorTicks_ = state.tickPosition;
  playedSinceAnchor_ = 0;
}

void Instance::queueMidi(const AAX_CMidiPacket& packet) { queuedMidi_.push_back(packet); }

void Instance::render(const float* const* inputs, float* const* outputs, int32_t frames) {
  // Returns before the queue is touched, so waiting packets keep their place for the next call
  // that renders something.
  if (frames <= 0) return;
  // Stable, so packets with equal timestamps keep the order they were queued in, such as a
  // note-off before the next note-on.
  std::stable_sort(
      queuedMidi_.begin(), queuedMidi_.end(),
      [](const AAX_CMidiPacket& a, const AAX_CMidiPacket& b) { return a.timestamp < b.timestamp; });
  for (AAX_CMidiPacket& p : queuedMidi_) p.timestamp = std::min<uint32_t>(p.timestamp, frames - 1);
  // With maxBlock_ 1024, a call for 2500 frames runs blocks of 1024, 1024 and 452 at offsets 0,
  // 1024 and 2048.
  for (int32_t offset = 0; offset < frames; offset += maxBlock_)
    renderBlock(inputs, outputs, offset, std::min(maxBlock_, frames - offset), offset + maxBlock_ >= frames);
  queuedMidi_.clear();
}

void Instance::renderBlock(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames,
                           bool lastBlock) {
  // Copying the input first lets the caller pass the same buffers for both directions: a block
  // writes only the range it has already read.
  for (int c = 0; c < inputChannels_; ++c) {
    float* to = inputBuffers_[c].data();
    if (inputs && inputs[c])
      std::copy(inputs[c] + offset, inputs[c] + offset + frames, to);
    else
      std::fill(to, to + frames, 0.0f);
  }
  // A callback that leaves an output unwritten yields silence instead of the previous block's
  // samples.
  for (auto& b : outputBuffers_) std::fill(b.begin(), b.begin() + frames, 0.0f);

  blockMidi_.clear();
  for (const AAX_CMidiPacket& p : queuedMidi_)
    if (p.timestamp >= static_cast<uint32_t>(offset) &&
        (lastBlock || p.timestamp < static_cast<uint32_t>(offset + frames))) {
      blockMidi_.push_back(p);
      // Timestamps become relative to the block: a packet at 1500 in the block at offset 1024 is
      // delivered at 476.
      blockMidi_.back().timestamp -= offset;
    }
  midiNode_.setPackets(blockMidi_.data(), static_cast<uint32_t>(blockMidi_.size()));
  bufferLength_ = frames;

  // The callback takes a begin and end pointer over a list of contexts; here the list holds this
  // one instance.
  void* const instances[1] = {slots_.data()};
  component_->processProc(instances, instances + 1);
  // Detaches the node from blockMidi_, which is refilled for the next block.
  midiNode_.setPackets(nullptr, 0);

  for (int c = 0; c < outputChannels_; ++c)
    if (outputs && outputs[c])
      std::copy(outputBuffers_[c].begin(), outputBuffers_[c].begin() + frames, outputs[c] + offset);

  clock_ += frames;
  TransportState& t = transport_.state;
  t.samplePosition += frames;
  if (t.playing && t.tempo > 0) {
    // From the position last set, so the ticks do not depend on how the render was split into calls.
    playedSinceAnchor_ += frames;
    // At 48000 Hz and tempo 120, 24000 played samples are 24000 * 2 / 48000 = 1 quarter note, so
    // the position is the anchor plus AAX_TicksPerQuarterNote. Rounding down once from the anchor
    // keeps errors from adding up over blocks.
    t.tickPosition =
        anchorTicks_ + static_cast<int64_t>(std::floor(double(playedSinceAnchor_) * (t.tempo / 60.0) *
                                                       double(AAX_TicksPerQuarterNote) / sampleRate_));
  }
  rendered_ += frames;
  deliverAutomation();
  // Tick n is due at n * sampleRate / 100 samples, compared by multiplication to avoid a division.
  // At 48000 Hz a first block of 1024 samples fires at 480 and 960, and the remaining 64 count
  // towards the next tick. Counting from the start of rendering prevents drift.
  while (double(timerTicks_ + 1) * sampleRate_ <= double(rendered_) * 100.0) {
    ++timerTicks_;
    if (timer_) timer_();
    deliverAutomation();
  }
}

// A second call while an editor exists changes nothing. gui_ is set only after Initialize
// succeeds, so the other editor methods never meet a half-made object.
AAX_Result Instance::createEditor() {
  if (gui_) return AAX_SUCCESS;
  const AAX_SProcEntry* factory = library_->classFactory(effect_->effectID, AAX_ProcPtrID_EffectGUI);
  if (!factory || !factory->createGUI) return AAX_ERROR_MISSING_OBJECT;
  auto gui = UnknownPtr<AAX_IEffectGUI>::adopt(factory->createGUI());
  if (!gui) return AAX_ERROR_MISSING_OBJECT;
  const AAX_Result result = gui->Initialize(&controller_);
  if (result != AAX_SUCCESS) {
    // Pairs with the failed Initialize; the local pointer then releases the object.
    gui->Uninitialize();
    return result;
  }
  gui_ = std::move(gui);
  return AAX_SUCCESS;
}

AAX_Result Instance::setEditorContainer(AAX_IViewContainer* container) {
  if (!gui_) return AAX_ERROR_MISSING_OBJECT;
  const AAX_Result result = gui_->SetViewContainer(container);
  deliverAutomation();
  return result;
}

AAX_Result Instance::editorIdle() {
  if (!gui_) return AAX_ERROR_MISSING_OBJECT;
  const AAX_Result result = gui_->TimerWakeup();
  deliverAutomation();
  return result;
}

// Leaves the container before uninitialising, so the view is closed while the GUI object still
// works. Does nothing without an editor, which lets the destructor call it unconditionally.
void Instance::destroyEditor() {
  if (!gui_) return;
  gui_->SetViewContainer(nullptr);
  gui_->Uninitialize();
  gui_.reset();
}

}  // namespace aaxhost
