// A second test plug-in, shaped like the real one for the command-line host: every host parameter is a
// normalised 0..1 value whose units only the effect knows (a band gain in dB is its stored -1..1 value
// times the scale in force), a JSON state chunk written "ZIP "-compressed, three programs, preset and bank
// files, and the host extension. Its render callback applies the band gain (and a polarity flip for type
// 1) and delays the result by its latency; a MIDI note-on mutes the output from its sample on, so tests
// can see where a note landed. Its latency is reported from its idle work, as the real effect does, so it
// shows only when the host pumps the timer.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/ACFEntryPoints.h"
#include "platform/aax/host/HostExtension.h"

namespace {

class FakeEQ;

struct Context {
  float** inputs;
  float** outputs;
  int32_t* bufferLength;
  AAX_CSampleRate* sampleRate;
  AAX_CTimestamp* clock;
  AAX_IMIDINode* midi;
  AAX_IMIDINode* transport;
  FakeEQ* const* instance;
  float** meters;
  int32_t* spare;
};
constexpr AAX_CFieldIndex field(std::size_t offset) {
  return static_cast<AAX_CFieldIndex>(offset / sizeof(void*));
}

constexpr AAX_CTypeID kStateChunk = AAX_FourCC("Hlvs");
constexpr int kScale = 0, kBand1Gain = 1, kBand1Type = 2, kNumParams = 3;
constexpr int kNumPrograms = 3;
constexpr int32_t kLatency = 64;

struct Definition {
  const char* id;
  const char* name;
  const char* tag;
  const char* label;
  float minimum, maximum, defaultValue;
  int32_t steps;  // 0: continuous
};
// The third ID has a control byte, as the real parameter IDs past 224 do.
const Definition kDefinitions[kNumParams] = {
    {" dl ", "Scale", "kScale", "dB", -36, 36, 18, 0},
    {"!dl ", "Band1 Gain", "kBand1Gain", "dB", -1, 1, 0, 0},
    {"\x01"
     "ed ",
     "Band1 Type", "kBand1Type", "Peak/Flip", 0, 1, 0, 2},
};
constexpr const char* kBypassID = "MasterBypassID";

float toNormalised(int index, float value) {
  const Definition& d = kDefinitions[index];
  return std::clamp((value - d.minimum) / (d.maximum - d.minimum), 0.0f, 1.0f);
}
float toValue(int index, float normalised) {
  const Definition& d = kDefinitions[index];
  float v = d.minimum + std::clamp(normalised, 0.0f, 1.0f) * (d.maximum - d.minimum);
  if (d.steps > 0) v = std::round(v);
  return v;
}

struct Program {
  std::string name;
  float values[kNumParams];
};

// Reads the number after "key": in text from position from; false when the key is absent.
bool findNumber(const std::string& text, const std::string& key, std::size_t from, std::size_t to,
                float* value) {
  const std::size_t at = text.find("\"" + key + "\"", from);
  if (at == std::string::npos || at >= to) return false;
  const std::size_t colon = text.find(':', at);
  if (colon == std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str() + colon + 1, &end);
  if (end == text.c_str() + colon + 1 || !std::isfinite(v)) return false;
  *value = static_cast<float>(v);
  return true;
}

std::string findString(const std::string& text, const std::string& key, std::size_t from, std::size_t to) {
  const std::size_t at = text.find("\"" + key + "\"", from);
  if (at == std::string::npos || at >= to) return {};
  const std::size_t open = text.find('"', text.find(':', at));
  const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

std::vector<uint8_t> inflateState(const uint8_t* data, std::size_t size) {
  if (size < 4 || std::memcmp(data, "ZIP ", 4) != 0) return {data, data + size};
  std::vector<uint8_t> out(64 * 1024);
  uLongf length = out.size();
  if (uncompress(out.data(), &length, data + 4, size - 4) != Z_OK) return {};
  out.resize(length);
  return out;
}

class FakeEQ final : public AAX_CEffectParameters {
 public:
  int channels = 0;
  Program programs[kNumPrograms];
  int current = 0;
  bool clockFromHost = false;
  uint64_t clockMs = 0, lastTickMs = 0;
  bool muted = false;
  std::vector<std::vector<float>> delay;  // kLatency samples per channel
  int32_t delayAt = 0;

  FakeEQ() {
    const float gains[kNumPrograms] = {0.0f, 1.0f / 3.0f, -1.0f / 3.0f};  // 0, +6, -6 dB at scale 18
    const char* names[kNumPrograms] = {"Flat", "Boost", "Cut"};
    for (int p = 0; p < kNumPrograms; ++p) {
      programs[p].name = names[p];
      for (int i = 0; i < kNumParams; ++i)
        programs[p].values[i] = toNormalised(i, kDefinitions[i].defaultValue);
      programs[p].values[kBand1Gain] = toNormalised(kBand1Gain, gains[p]);
    }
  }

  AAX_Result EffectInit() override;
  AAX_Result ResetFieldData(AAX_CFieldIndex index, void* data, uint32_t size) override {
    if (index == field(offsetof(Context, instance)) && size == sizeof(FakeEQ*)) {
      FakeEQ* self = this;
      std::memcpy(data, &self, sizeof self);
      return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::ResetFieldData(index, data, size);
  }
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                            AAX_EUpdateSource source) override {
    const AAX_Result result = AAX_CEffectParameters::UpdateParameterNormalizedValue(id, value, source);
    const int i = indexOf(id);
    if (result == AAX_SUCCESS && i >= 0 && i < kNumParams) programs[current].values[i] = float(normalised(i));
    return result;
  }

  int indexOf(AAX_CParamID id) const {
    int32_t index = -1;
    return GetParameterIndex(id, &index) == AAX_SUCCESS ? index : -1;
  }
  double normalised(int index) const {
    double v = 0;
    GetParameterNormalizedValue(kDefinitions[index].id, &v);
    return v;
  }
  // Units of a parameter now; the band gain follows the scale.
  float value(int index) const {
    const float v = toValue(index, float(normalised(index)));
    return index == kBand1Gain ? v * toValue(kScale, float(normalised(kScale))) : v;
  }
  int32_t valueToNormalised(int index, double v, double* n) const {
    if (index == kBand1Gain) {
      const float scale = value(kScale);
      v = scale == 0 ? 0 : v / scale;
    }
    *n = toNormalised(index, float(v));
    return HALVORSTINE_HOST_OK;
  }

  // Makes a program live and reports every value to the host.
  void loadProgram(int p) {
    current = p;
    for (int i = 0; i < kNumParams; ++i) {
      TouchParameter(kDefinitions[i].id);
      SetParameterNormalizedValue(kDefinitions[i].id, programs[p].values[i]);
      ReleaseParameter(kDefinitions[i].id);
    }
  }
  static bool readParameters(const std::string& text, std::size_t from, std::size_t to, Program* program) {
    bool any = false;
    for (int i = 0; i < kNumParams; ++i)
      any |= findNumber(text, kDefinitions[i].tag, from, to, &program->values[i]);
    return any;
  }
  bool applyPreset(const std::string& text) {
    Program p = programs[current];
    if (text.find("\"parameters\"") == std::string::npos || !readParameters(text, 0, text.size(), &p))
      return false;
    p.name = findString(text, "name", 0, text.size());
    programs[current] = p;
    loadProgram(current);
    return true;
  }
  bool applyBank(const std::string& text) {
    std::size_t at = text.find("\"presets\"");
    if (at == std::string::npos) return false;
    Program read[kNumPrograms];
    std::copy(std::begin(programs), std::end(programs), read);
    for (int p = 0; p < kNumPrograms; ++p) {
      const std::size_t begin = text.find('{', at);
      const std::size_t end = begin == std::string::npos ? begin : text.find('}', text.find('}', begin) + 1);
      if (end == std::string::npos) return false;
      if (!readParameters(text, begin, end, &read[p])) return false;
      read[p].name = findString(text, "name", begin, end);
      at = end;
    }
    std::copy(std::begin(read), std::end(read), programs);
    loadProgram(current);
    return true;
  }
  std::string bankText() const {
    std::string s = "{\n\t\"presets\":\t[";
    for (int p = 0; p < kNumPrograms; ++p) {
      s += p ? ", {\n" : "{\n";
      s += "\t\t\t\"parameters\":\t{\n";
      for (int i = 0; i < kNumParams; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "\t\t\t\t\"%s\":\t%.9g%s\n", kDefinitions[i].tag,
                      programs[p].values[i], i + 1 < kNumParams ? "," : "");
        s += line;
      }
      s += "\t\t\t},\n\t\t\t\"name\":\t\"" + programs[p].name + "\"\n\t\t}";
    }
    return s + "]\n}";
  }

  AAX_Result GetNumberOfChunks(int32_t* count) const override {
    if (!count) return AAX_ERROR_NULL_ARGUMENT;
    *count = 2;
    return AAX_SUCCESS;
  }
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override {
    if (index == 1 && id) {
      *id = kStateChunk;
      return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::GetChunkIDFromIndex(index, id);
  }
  std::vector<uint8_t> stateChunk() const {
    const std::string text = bankText();
    std::vector<uint8_t> out(4 + compressBound(text.size() + 1));
    std::memcpy(out.data(), "ZIP ", 4);
    uLongf length = out.size() - 4;
    if (compress2(out.data() + 4, &length, reinterpret_cast<const Bytef*>(text.c_str()), text.size() + 1,
                  9) != Z_OK)
      return {text.begin(), text.end() + 1};
    out.resize(4 + length);
    return out;
  }
  AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) override {
    if (id != kStateChunk || !size) return AAX_CEffectParameters::GetChunkSize(id, size);
    *size = static_cast<uint32_t>(stateChunk().size());
    return AAX_SUCCESS;
  }
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override {
    if (id != kStateChunk || !chunk) return AAX_CEffectParameters::GetChunk(id, chunk);
    const std::vector<uint8_t> bytes = stateChunk();
    if (!chunk->Assign(bytes.data(), static_cast<uint32_t>(bytes.size()))) return AAX_ERROR_UNSUPPORTED;
    chunk->chunkID = id;
    chunk->SetName("Plugin Chunk");
    return AAX_SUCCESS;
  }
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override {
    if (id != kStateChunk || !chunk) return AAX_CEffectParameters::SetChunk(id, chunk);
    const std::vector<uint8_t> text = inflateState(chunk->data, chunk->size);
    applyBank(std::string(text.begin(), text.end()));
    return AAX_SUCCESS;
  }

  void onTimer() { Controller()->SetSignalLatency(kLatency); }

  void render(Context& c) {
    const int32_t n = *c.bufferLength;
    int32_t muteFrom = muted ? 0 : n;
    if (AAX_CMidiStream* stream = c.midi ? c.midi->GetNodeBuffer() : nullptr)
      for (uint32_t i = 0; i < stream->bufferSize; ++i) {
        const AAX_CMidiPacket& p = stream->buffer[i];
        if (p.length == 3 && (p.data[0] & 0xF0) == 0x90 && p.data[2] != 0)
          muteFrom = std::min(muteFrom, static_cast<int32_t>(std::min<uint32_t>(p.timestamp, n)));
      }
    if (muteFrom < n) muted = true;
    bool bypass = false;
    if (auto* b = ParameterManager().GetParameterByID(kBypassID)) b->GetValueAsBool(&bypass);
    float g = 1.0f;
    if (!bypass) {
      g = std::pow(10.0f, value(kBand1Gain) / 20.0f);
      if (value(kBand1Type) >= 1) g = -g;
    }
    for (int32_t i = 0; i < n; ++i) {
      for (int ch = 0; ch < channels; ++ch) {
        const float x = i < muteFrom ? c.inputs[ch][i] * g : 0.0f;
        c.outputs[ch][i] = delay[ch][delayAt];
        delay[ch][delayAt] = x;
      }
      delayAt = (delayAt + 1) % kLatency;
    }
  }
  float valueOf(int index, double normalised) const {
    const float v = toValue(index, float(normalised));
    return index == kBand1Gain ? v * value(kScale) : v;
  }
  std::string presetText() const {
    std::string s = "{\n\t\"parameters\":\t{\n";
    for (int i = 0; i < kNumParams; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "\t\t\"%s\":\t%.9g%s\n", kDefinitions[i].tag,
                    programs[current].values[i], i + 1 < kNumParams ? "," : "");
      s += line;
    }
    return s + "\t},\n\t\"name\":\t\"" + programs[current].name + "\"\n}";
  }

 protected:
  ~FakeEQ() override = default;
};

// The display text of a normalised value in the parameter's units.
class UnitsDisplay final : public AAX_IDisplayDelegate<float> {
 public:
  UnitsDisplay(const FakeEQ* effect, int index) : effect_(effect), index_(index) {}
  std::unique_ptr<AAX_IDisplayDelegate<float>> Clone() const override {
    return std::make_unique<UnitsDisplay>(effect_, index_);
  }
  bool ValueToString(float normalised, AAX_CString* text) const override {
    float v = toValue(index_, normalised);
    if (index_ == kBand1Gain) v *= effect_->value(kScale);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, kDefinitions[index_].steps ? "%.0f" : "%.2f dB", v);
    text->Set(buffer);
    return true;
  }
  bool ValueToString(float value, int32_t, AAX_CString* text) const override {
    return ValueToString(value, text);
  }
  bool StringToValue(const AAX_CString&, float*) const override { return false; }

 private:
  const FakeEQ* effect_;
  int index_;
};

AAX_Result FakeEQ::EffectInit() {
  AAX_EStemFormat format = AAX_StemFormat_None;
  Controller()->GetOutputStemFormat(&format);
  channels = AAX_StemFormatChannelCount(format);
  delay.assign(static_cast<std::size_t>(channels), std::vector<float>(kLatency, 0.0f));
  for (int i = 0; i < kNumParams; ++i) {
    const Definition& d = kDefinitions[i];
    auto p = std::make_unique<AAX_CParameter<float>>(
        d.id, AAX_CString(d.name), toNormalised(i, d.defaultValue),
        AAX_CLinearTaperDelegate<float>(0.0f, 1.0f), UnitsDisplay(this, i), true);
    p->SetNumberOfSteps(d.steps ? d.steps : 1000);
    if (d.steps) p->SetType(AAX_EParameterType::Discrete);
    ParameterManager().AddParameter(std::move(p));
  }
  auto b = std::make_unique<AAX_CParameter<bool>>(kBypassID, AAX_CString("Master Bypass"), false,
                                                  AAX_CBinaryTaperDelegate<bool>(),
                                                  AAX_CBinaryDisplayDelegate<bool>("on", "bypass"), true);
  b->SetNumberOfSteps(2);
  b->SetType(AAX_EParameterType::Discrete);
  ParameterManager().AddParameter(std::move(b));
  return AAX_SUCCESS;
}

void process(void* const first[], const void* last) {
  for (void* const* i = first; i != last; ++i) {
    Context& c = *static_cast<Context*>(*i);
    if (FakeEQ* self = *c.instance) self->render(c);
  }
}

AAX_IEffectParameters* createParameters() { return new FakeEQ; }

AAX_Result describeStemFormat(AAX_IEffectDescriptor& effect, AAX_IComponentDescriptor& c,
                              AAX_EStemFormat format, AAX_CTypeID nativeID, AAX_CTypeID audioSuiteID) {
  c.Clear();
  c.AddAudioIn(field(offsetof(Context, inputs)));
  c.AddAudioOut(field(offsetof(Context, outputs)));
  c.AddAudioBufferLength(field(offsetof(Context, bufferLength)));
  c.AddSampleRate(field(offsetof(Context, sampleRate)));
  c.AddClock(field(offsetof(Context, clock)));
  c.AddMIDINode(field(offsetof(Context, midi)), AAX_EMIDINodeType::LocalInput, "MIDI In", 15);
  c.AddMIDINode(field(offsetof(Context, transport)), AAX_EMIDINodeType::Transport, "Transport", 0xFFFF);
  c.AddPrivateData(field(offsetof(Context, instance)), sizeof(FakeEQ*));
  const AAX_CTypeID meters[] = {AAX_FourCC("inml"), AAX_FourCC("ouml")};
  c.AddMeters(field(offsetof(Context, meters)), meters, 2);
  c.AddPrivateData(field(offsetof(Context, spare)), 4);
  AAX_IPropertyMap* p = c.NewPropertyMap();
  if (!p) return AAX_ERROR_MISSING_OBJECT;
  p->AddProperty(AAX_EProperty::ManufacturerID, static_cast<int32_t>(AAX_FourCC("HLVT")));
  p->AddProperty(AAX_EProperty::ProductID, static_cast<int32_t>(AAX_FourCC("FKEQ")));
  p->AddProperty(AAX_EProperty::InputStemFormat, static_cast<int32_t>(format));
  p->AddProperty(AAX_EProperty::OutputStemFormat, static_cast<int32_t>(format));
  p->AddProperty(AAX_EProperty::NativePlugInID, static_cast<int32_t>(nativeID));
  p->AddProperty(AAX_EProperty::AudioSuitePlugInID, static_cast<int32_t>(audioSuiteID));
  c.AddProcessProcNative(&process, p);
  return effect.AddComponent(&c);
}

// ---- the host extension ----

FakeEQ* effectOf(void* instance) {
  return dynamic_cast<FakeEQ*>(static_cast<AAX_IEffectParameters*>(instance));
}
int32_t copyText(const std::string& s, char* text, size_t capacity) {
  if (text && capacity > 0) {
    const size_t n = std::min(s.size(), capacity - 1);
    std::memcpy(text, s.data(), n);
    text[n] = 0;
  }
  return static_cast<int32_t>(s.size());
}
bool readFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<uint8_t> inflated =
      inflateState(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  text->assign(inflated.begin(), inflated.end());
  return true;
}

const HalvorstineHostCalls kCalls = {
    HALVORSTINE_HOST_EXTENSION_VERSION,
    sizeof(HalvorstineHostCalls),
    [](void* instance, const char* name) -> int32_t {
      if (!effectOf(instance) || !name) return HALVORSTINE_HOST_BAD_ARGUMENT;
      for (int i = 0; i < kNumParams; ++i)
        if (!std::strcmp(name, kDefinitions[i].name) || !std::strcmp(name, kDefinitions[i].tag)) return i;
      return HALVORSTINE_HOST_UNKNOWN;
    },
    [](void* instance, int32_t index, char* text, size_t capacity) -> int32_t {
      if (!effectOf(instance) || index < 0 || index > kNumParams) return HALVORSTINE_HOST_BAD_ARGUMENT;
      return copyText(index < kNumParams ? kDefinitions[index].label : "", text, capacity);
    },
    [](void* instance, int32_t index, char* text, size_t capacity) -> int32_t {
      if (!effectOf(instance) || index < 0 || index > kNumParams) return HALVORSTINE_HOST_BAD_ARGUMENT;
      return index < kNumParams ? copyText(kDefinitions[index].tag, text, capacity)
                                : HALVORSTINE_HOST_UNKNOWN;
    },
    [](void* instance, int32_t index, double value, double* normalised) -> int32_t {
      FakeEQ* e = effectOf(instance);
      if (!e || !normalised || index < 0 || index > kNumParams) return HALVORSTINE_HOST_BAD_ARGUMENT;
      if (index == kNumParams || !std::isfinite(value)) return HALVORSTINE_HOST_REFUSED;
      return e->valueToNormalised(index, value, normalised);
    },
    [](void* instance, const char* path) -> int32_t {
      FakeEQ* e = effectOf(instance);
      std::string text;
      if (!e || !path) return HALVORSTINE_HOST_BAD_ARGUMENT;
      if (!readFile(path, &text)) return HALVORSTINE_HOST_UNREADABLE;
      return e->applyPreset(text) ? HALVORSTINE_HOST_OK : HALVORSTINE_HOST_REFUSED;
    },
    [](void* instance, const char* path) -> int32_t {
      FakeEQ* e = effectOf(instance);
      std::string text;
      if (!e || !path) return HALVORSTINE_HOST_BAD_ARGUMENT;
      if (!readFile(path, &text)) return HALVORSTINE_HOST_UNREADABLE;
      return e->applyBank(text) ? HALVORSTINE_HOST_OK : HALVORSTINE_HOST_REFUSED;
    },
    [](void* instance) -> int32_t {
      return effectOf(instance) ? kNumPrograms : HALVORSTINE_HOST_BAD_ARGUMENT;
    },
    [](void* instance, int32_t program) -> int32_t {
      FakeEQ* e = effectOf(instance);
      if (!e) return HALVORSTINE_HOST_BAD_ARGUMENT;
      if (program < 0 || program >= kNumPrograms) return HALVORSTINE_HOST_UNKNOWN;
      e->loadProgram(program);
      return HALVORSTINE_HOST_OK;
    },
    [](void* instance, int32_t program, char* text, size_t capacity) -> int32_t {
      FakeEQ* e = effectOf(instance);
      if (!e) return HALVORSTINE_HOST_BAD_ARGUMENT;
      if (program < 0 || program >= kNumPrograms) return HALVORSTINE_HOST_UNKNOWN;
      return copyText(e->programs[program].name, text, capacity);
    },
    [](void* instance, uint64_t milliseconds) -> int32_t {
      FakeEQ* e = effectOf(instance);
      if (!e) return HALVORSTINE_HOST_BAD_ARGUMENT;
      if (e->clockFromHost && milliseconds < e->clockMs) return HALVORSTINE_HOST_REFUSED;
      if (!e->clockFromHost) e->lastTickMs = milliseconds;
      e->clockFromHost = true;
      e->clockMs = milliseconds;
      for (; e->lastTickMs + 10 <= milliseconds; e->lastTickMs += 10) e->onTimer();
      return HALVORSTINE_HOST_OK;
    },
    [](void* instance, int32_t index, double normalised, double* value) -> int32_t {
      FakeEQ* e = effectOf(instance);
      if (!e || !value || index < 0 || index > kNumParams) return HALVORSTINE_HOST_BAD_ARGUMENT;
      if (index == kNumParams || !std::isfinite(normalised)) return HALVORSTINE_HOST_REFUSED;
      *value = e->valueOf(index, normalised);
      return HALVORSTINE_HOST_OK;
    },
    [](void* instance, int32_t index, double normalised, char* text, size_t capacity) -> int32_t {
      FakeEQ* e = effectOf(instance);
      if (!e || index < 0 || index > kNumParams) return HALVORSTINE_HOST_BAD_ARGUMENT;
      if (index == kNumParams || !std::isfinite(normalised)) return HALVORSTINE_HOST_REFUSED;
      const Definition& d = kDefinitions[index];
      char buffer[32];
      if (!d.steps) {
        std::snprintf(buffer, sizeof buffer, "%.2f dB", e->valueOf(index, normalised));
        return copyText(buffer, text, capacity);
      }
      const std::string list = d.label;
      const std::size_t slash = list.find('/');
      return copyText(
          toValue(index, float(normalised)) < 0.5f ? list.substr(0, slash) : list.substr(slash + 1), text,
          capacity);
    },
    [](void* instance) -> int32_t {
      FakeEQ* e = effectOf(instance);
      return e ? e->current : HALVORSTINE_HOST_BAD_ARGUMENT;
    },
    [](void* instance, int32_t isPreset, uint8_t* data, size_t capacity) -> int32_t {
      FakeEQ* e = effectOf(instance);
      if (!e || (!data && capacity > 0)) return HALVORSTINE_HOST_BAD_ARGUMENT;
      std::vector<uint8_t> bytes = e->stateChunk();
      if (isPreset) {
        const std::string text = e->presetText();
        bytes.assign(text.begin(), text.end());
        bytes.push_back(0);
      }
      if (data && capacity > 0) std::memcpy(data, bytes.data(), std::min(bytes.size(), capacity));
      return static_cast<int32_t>(bytes.size());
    },
    nullptr,  // no editor to tell anything
};

}  // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  AAX_IEffectDescriptor* effect = collection->NewDescriptor();
  if (!effect) return AAX_ERROR_MISSING_OBJECT;
  effect->AddName("Fake EQ");
  effect->AddName("FkEQ");
  effect->AddCategory(AAX_EffectCategory_EQ);
  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  if (!component) return AAX_ERROR_MISSING_OBJECT;
  const struct {
    AAX_EStemFormat format;
    AAX_CTypeID id, audioSuiteID;
  } formats[] = {{AAX_StemFormat_Mono, AAX_FourCC("FEMN"), AAX_FourCC("FAMN")},
                 {AAX_StemFormat_Stereo, AAX_FourCC("FEST"), AAX_FourCC("FAST")},
                 {AAX_StemFormat_LCR, AAX_FourCC("0FE3"), AAX_FourCC("0FA3")}};
  for (const auto& f : formats)
    if (describeStemFormat(*effect, *component, f.format, f.id, f.audioSuiteID) != AAX_SUCCESS)
      return AAX_ERROR_MISSING_OBJECT;
  effect->AddProcPtr(&createParameters, AAX_ProcPtrID_EffectParameters);
  AAX_IPropertyMap* meter = effect->NewPropertyMap();
  meter->AddProperty(AAX_EProperty::MeterType, 0);
  effect->AddMeterDescription(AAX_FourCC("inml"), "LeftIn", meter);
  meter->AddProperty(AAX_EProperty::MeterType, 1);
  effect->AddMeterDescription(AAX_FourCC("ouml"), "LeftOut", meter);
  const AAX_Result added = collection->AddEffect("org.halvorstine.fakeeq.aax", effect);
  if (added != AAX_SUCCESS) return added;
  collection->SetManufacturerName("Halvorstine Tests");
  collection->AddPackageName("Fake EQ");
  collection->SetPackageVersion(1);
  return AAX_SUCCESS;
}

extern "C" __attribute__((visibility("default"))) const HalvorstineHostCalls* HalvorstineHostExtension() {
  return &kCalls;
}
