// A test plug-in: one effect for mono and stereo with a gain and a master bypass, a chunk of its own, a
// render callback that multiplies by the gain and a small GUI. It reports what its render callback saw.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "FakeGainReport.h"
#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/ACFEntryPoints.h"

namespace {

class FakeGain;

struct Context {
  float** inputs;
  float** outputs;
  int32_t* bufferLength;
  AAX_CSampleRate* sampleRate;
  AAX_CTimestamp* clock;
  AAX_IMIDINode* midi;
  AAX_IMIDINode* transport;
  FakeGain* const* instance;
  float** meters;
  int32_t* spare;
};
constexpr AAX_CFieldIndex field(std::size_t offset) {
  return static_cast<AAX_CFieldIndex>(offset / sizeof(void*));
}

constexpr AAX_CTypeID kGainChunk = AAX_FourCC("Fgan");
constexpr AAX_CTypeID kGainChunkMagic = AAX_FourCC("FGv1");
constexpr const char* kGainID = "gain";
constexpr const char* kBypassID = "MasterBypassID";

class GainDisplay final : public AAX_IDisplayDelegate<float> {
 public:
  std::unique_ptr<AAX_IDisplayDelegate<float>> Clone() const override {
    return std::make_unique<GainDisplay>();
  }
  bool ValueToString(float value, AAX_CString* text) const override {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "x%.3f", value);
    text->Set(buffer);
    return true;
  }
  bool ValueToString(float value, int32_t, AAX_CString* text) const override {
    return ValueToString(value, text);
  }
  bool StringToValue(const AAX_CString&, float*) const override { return false; }
};

class FakeGain final : public AAX_CEffectParameters {
 public:
  FakeGainReport report;
  int channels = 0;
  AAX_CParameter<float>* gain = nullptr;
  AAX_CParameter<bool>* bypass = nullptr;

  AAX_Result EffectInit() override {
    AAX_EStemFormat format = AAX_StemFormat_None;
    Controller()->GetOutputStemFormat(&format);
    channels = AAX_StemFormatChannelCount(format);
    auto g = std::make_unique<AAX_CParameter<float>>(
        kGainID, AAX_CString("Gain"), 1.0f, AAX_CLinearTaperDelegate<float>(0.0f, 2.0f), GainDisplay(), true);
    g->SetNumberOfSteps(1000);
    gain = g.get();
    ParameterManager().AddParameter(std::move(g));
    auto b = std::make_unique<AAX_CParameter<bool>>(kBypassID, AAX_CString("Master Bypass"), false,
                                                    AAX_CBinaryTaperDelegate<bool>(),
                                                    AAX_CBinaryDisplayDelegate<bool>("on", "bypass"), true);
    b->SetNumberOfSteps(2);
    b->SetType(AAX_EParameterType::Discrete);
    bypass = b.get();
    ParameterManager().AddParameter(std::move(b));
    return Controller()->SetSignalLatency(16 * channels);
  }

  AAX_Result ResetFieldData(AAX_CFieldIndex index, void* data, uint32_t size) override {
    if (index == field(offsetof(Context, instance)) && size == sizeof(FakeGain*)) {
      FakeGain* self = this;
      std::memcpy(data, &self, sizeof self);
      return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::ResetFieldData(index, data, size);
  }

  AAX_Result GetNumberOfChunks(int32_t* count) const override {
    if (!count) return AAX_ERROR_NULL_ARGUMENT;
    *count = 2;
    return AAX_SUCCESS;
  }
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override {
    if (index == 1 && id) {
      *id = kGainChunk;
      return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::GetChunkIDFromIndex(index, id);
  }
  AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) override {
    if (id != kGainChunk || !size) return AAX_CEffectParameters::GetChunkSize(id, size);
    *size = 8;
    return AAX_SUCCESS;
  }
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override {
    if (id != kGainChunk || !chunk) return AAX_CEffectParameters::GetChunk(id, chunk);
    uint8_t bytes[8];
    const uint32_t magic = kGainChunkMagic;
    const float value = static_cast<float>(gain->GetNormalizedValue());
    std::memcpy(bytes, &magic, 4);
    std::memcpy(bytes + 4, &value, 4);
    if (!chunk->Assign(bytes, sizeof bytes)) return AAX_ERROR_UNSUPPORTED;
    chunk->chunkID = id;
    chunk->SetName("Gain Chunk");
    return AAX_SUCCESS;
  }
  // Restores the gain the way an effect reports its own changes: as a gesture the host records.
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override {
    if (id != kGainChunk || !chunk) return AAX_CEffectParameters::SetChunk(id, chunk);
    uint32_t magic = 0;
    float value = 0;
    if (chunk->size != 8 || !chunk->data) return AAX_ERROR_UNSUPPORTED;
    std::memcpy(&magic, chunk->data, 4);
    std::memcpy(&value, chunk->data + 4, 4);
    if (magic != kGainChunkMagic) return AAX_ERROR_UNSUPPORTED;
    TouchParameter(kGainID);
    SetParameterNormalizedValue(kGainID, value);
    ReleaseParameter(kGainID);
    return AAX_SUCCESS;
  }

  void render(Context& c) {
    FakeGainReport& r = report;
    ++r.renders;
    r.bufferLength = *c.bufferLength;
    r.sampleRate = *c.sampleRate;
    r.clock = *c.clock;
    r.spareFieldZero = *c.spare == 0;
    r.packetCount = 0;
    if (AAX_CMidiStream* stream = c.midi ? c.midi->GetNodeBuffer() : nullptr) {
      r.packetCount = stream->bufferSize;
      for (uint32_t i = 0; i < stream->bufferSize && i < 8; ++i) r.packets[i] = stream->buffer[i];
    }
    AAX_ITransport* t = c.transport ? c.transport->GetTransport() : nullptr;
    r.hasTransport = t != nullptr;
    if (t) {
      t->GetCurrentTempo(&r.tempo);
      t->GetCurrentMeter(&r.numerator, &r.denominator);
      t->IsTransportPlaying(&r.playing);
      t->GetCurrentLoopPosition(&r.looping, &r.loopStart, &r.loopEnd);
      t->GetCurrentTickPosition(&r.ticks);
      t->GetCurrentNativeSampleLocation(&r.samplePosition);
    }
    const float g = bypass->GetValue() ? 1.0f : gain->GetValue();
    float peakIn = 0, peakOut = 0;
    for (int ch = 0; ch < channels; ++ch)
      for (int32_t i = 0; i < *c.bufferLength; ++i) {
        const float x = c.inputs[ch][i];
        c.outputs[ch][i] = x * g;
        peakIn = std::max(peakIn, std::abs(x));
        peakOut = std::max(peakOut, std::abs(x * g));
      }
    *c.meters[0] = peakIn;
    *c.meters[1] = peakOut;
  }

 protected:
  ~FakeGain() override = default;
};

void process(void* const first[], const void* last) {
  for (void* const* i = first; i != last; ++i) {
    Context& c = *static_cast<Context*>(*i);
    if (FakeGain* self = *c.instance) self->render(c);
  }
}

class FakeGUI final : public AAX_CEffectGUI {
 public:
  AAX_Result Initialize(AAX_IController* controller) override {
    const AAX_Result result = AAX_CEffectGUI::Initialize(controller);
    if (result != AAX_SUCCESS) return result;
    effect_ = static_cast<FakeGain*>(controller->GetEffectParameters());
    return effect_ ? AAX_SUCCESS : AAX_ERROR_MISSING_OBJECT;
  }
  AAX_Result SetViewContainer(AAX_IViewContainer* container) override {
    container_.reset();
    if (!container) return AAX_SUCCESS;
    container_ = std::make_unique<AAX_VViewContainer>(container);
    if (container_->GetType() == AAX_EViewContainerType::NativeWindow) container_->SetViewSize({120, 300});
    return AAX_SUCCESS;
  }
  AAX_Result GetViewSize(AAX_Size* size) const override {
    if (!size) return AAX_ERROR_NULL_ARGUMENT;
    if (!container_) return AAX_ERROR_MISSING_OBJECT;
    *size = {120, 300};
    return AAX_SUCCESS;
  }
  AAX_Result TimerWakeup() override {
    if (effect_) ++effect_->report.editorWakeups;
    return AAX_SUCCESS;
  }

 private:
  FakeGain* effect_ = nullptr;
  std::unique_ptr<AAX_VViewContainer> container_;
};

AAX_IEffectParameters* createParameters() { return new FakeGain; }
AAX_IEffectGUI* createGUI() { return new FakeGUI; }

AAX_Result describeStemFormat(AAX_IEffectDescriptor& effect, AAX_IComponentDescriptor& c,
                              AAX_EStemFormat format, AAX_CTypeID nativeID) {
  c.Clear();
  c.AddAudioIn(field(offsetof(Context, inputs)));
  c.AddAudioOut(field(offsetof(Context, outputs)));
  c.AddAudioBufferLength(field(offsetof(Context, bufferLength)));
  c.AddSampleRate(field(offsetof(Context, sampleRate)));
  c.AddClock(field(offsetof(Context, clock)));
  c.AddMIDINode(field(offsetof(Context, midi)), AAX_EMIDINodeType::LocalInput, "MIDI In", 15);
  c.AddMIDINode(field(offsetof(Context, transport)), AAX_EMIDINodeType::Transport, "Transport", 0xFFFF);
  c.AddPrivateData(field(offsetof(Context, instance)), sizeof(FakeGain*));
  const AAX_CTypeID meters[] = {AAX_FourCC("inml"), AAX_FourCC("ouml")};
  c.AddMeters(field(offsetof(Context, meters)), meters, 2);
  c.AddPrivateData(field(offsetof(Context, spare)), 4);
  AAX_IPropertyMap* p = c.NewPropertyMap();
  if (!p) return AAX_ERROR_MISSING_OBJECT;
  p->AddProperty(AAX_EProperty::ManufacturerID, static_cast<int32_t>(AAX_FourCC("HLVT")));
  p->AddProperty(AAX_EProperty::ProductID, static_cast<int32_t>(AAX_FourCC("FAKE")));
  p->AddProperty(AAX_EProperty::InputStemFormat, static_cast<int32_t>(format));
  p->AddProperty(AAX_EProperty::OutputStemFormat, static_cast<int32_t>(format));
  p->AddProperty(AAX_EProperty::NativePlugInID, static_cast<int32_t>(nativeID));
  c.AddProcessProcNative(&process, p);
  return effect.AddComponent(&c);
}

}  // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  AAX_IEffectDescriptor* effect = collection->NewDescriptor();
  if (!effect) return AAX_ERROR_MISSING_OBJECT;
  effect->AddName("Fake Gain");
  effect->AddCategory(AAX_EffectCategory_EQ);
  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  if (!component) return AAX_ERROR_MISSING_OBJECT;
  const AAX_Result mono = describeStemFormat(*effect, *component, AAX_StemFormat_Mono, AAX_FourCC("FGMN"));
  const AAX_Result stereo =
      describeStemFormat(*effect, *component, AAX_StemFormat_Stereo, AAX_FourCC("FGST"));
  if (mono != AAX_SUCCESS || stereo != AAX_SUCCESS) return AAX_ERROR_MISSING_OBJECT;
  effect->AddProcPtr(&createParameters, AAX_ProcPtrID_EffectParameters);
  effect->AddProcPtr(&createGUI, AAX_ProcPtrID_EffectGUI);
  effect->AddResourceInfo(AAX_ResourceType_PageTable, "FakePages.xml");
  AAX_IPropertyMap* meter = effect->NewPropertyMap();
  meter->AddProperty(AAX_EProperty::MeterType, 0);
  effect->AddMeterDescription(AAX_FourCC("inml"), "In", meter);
  meter->AddProperty(AAX_EProperty::MeterType, 1);
  effect->AddMeterDescription(AAX_FourCC("ouml"), "Out", meter);
  const AAX_Result added = collection->AddEffect(kFakeGainEffectID, effect);
  if (added != AAX_SUCCESS) return added;
  collection->SetManufacturerName("Halvorstine Tests");
  collection->AddPackageName("Fake Gain");
  collection->SetPackageVersion(3);
  return AAX_SUCCESS;
}

extern "C" __attribute__((visibility("default"))) bool FakeGainLastRender(
    const AAX_IEffectParameters* instance, FakeGainReport* report) {
  if (!instance || !report) return false;
  *report = static_cast<const FakeGain*>(instance)->report;
  return true;
}
