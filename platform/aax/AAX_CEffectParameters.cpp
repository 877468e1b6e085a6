/*
 * Binds a set of parameters to the host's controller, answers queries about them and saves or
 * restores their values as one block of bytes. Values move along two routes:
 * SetParameterNormalizedValue lets the parameter ask the host, while
 * UpdateParameterNormalizedValue stores what the host delivers and marks the identifier in the
 * packet dispatcher. Restoring a chunk takes the second route. settingsChunk writes the layout
 * that Reader takes apart in SetChunk, so the two must change together.
 */
#include "platform/aax/AAX_CEffectParameters.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace {

// Settings chunk layout, little-endian: u32 version, u32 count, then per parameter u16 identifier length,
// the identifier's bytes and the normalised value as an IEEE double.
constexpr uint32_t kSettingsVersion = 1;

// Shifting puts the low byte first whatever the machine's byte order: version 1 becomes 01 00 00
// 00.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A cursor over borrowed bytes, which must outlive it. pos_ never passes size_, so size_ - pos_
// cannot wrap below zero; each read compares that remainder with its need before touching data,
// and a failed read leaves pos_ where it was.
class Reader {
 public:
  Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  bool u16(uint32_t* v) { return integer(2, v); }
  bool u32(uint32_t* v) { return integer(4, v); }
  bool f64(double* v) {
    uint64_t bits = 0;
    if (size_ - pos_ < 8) return false;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(data_[pos_ + i]) << (8 * i);
    pos_ += 8;
    std::memcpy(v, &bits, sizeof bits);
    return true;
  }
  bool text(uint32_t length, std::string* v) {
    if (size_ - pos_ < length) return false;
    v->assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return true;
  }
  bool atEnd() const { return pos_ == size_; }

 private:
  // bytes is 2 or 4, so the result fits 32 bits; the bytes 04 00 read as a u16 give 4.
  bool integer(int bytes, uint32_t* v) {
    if (size_ - pos_ < static_cast<uint32_t>(bytes)) return false;
    *v = 0;
    for (int i = 0; i < bytes; ++i) *v |= uint32_t(data_[pos_ + i]) << (8 * i);
    pos_ += bytes;
    return true;
  }
  const uint8_t* data_;
  uint32_t size_;
  uint32_t pos_ = 0;
};

// The common shape of a parameter query: a null out-argument, then an unknown ID, else what read gives.
template <typename Out, typename Read>
AAX_Result answer(const AAX_CParameterManager& manager, AAX_CParamID id, Out* out, Read read) {
  if (!out) return AAX_ERROR_NULL_ARGUMENT;
  const AAX_IParameter* p = manager.GetParameterByID(id);
  if (!p) return AAX_ERROR_UNKNOWN_PARAMETER_ID;
  // Readers that merely assign return void and count as success, while the two text queries return
  // a result of their own. The choice must be made at compile time, because a void call cannot be
  // returned as an AAX_Result.
  if constexpr (std::is_void_v<decltype(read(*p, *out))>) {
    read(*p, *out);
    return AAX_SUCCESS;
  } else {
    return read(*p, *out);
  }
}

}  // namespace

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller) {
  if (!controller) return AAX_ERROR_NULL_ARGUMENT;
  // One binding at a time: a second call needs Uninitialize first, even when EffectInit failed,
  // since the controller stays set.
  if (controller_) return AAX_ERROR_UNSUPPORTED;
  controller_ = controller;
  automation_ = controller->GetAutomationDelegate();
  // Must come before EffectInit: the manager hands its delegate to a parameter at the moment it is
  // added, so parameters added earlier would have none.
  parameters_.Initialize(automation_);
  return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize() {
  // Removal goes first because the manager unregisters automatable parameters through its
  // delegate; with the delegate already cleared they would stay registered with the host.
  parameters_.RemoveAllParameters();
  parameters_.Initialize(nullptr);
  automation_ = nullptr;
  controller_ = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_ARGUMENT;
  *count = parameters_.NumParameters();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID id, int32_t* index) const {
  if (!index) return AAX_ERROR_NULL_ARGUMENT;
  *index = parameters_.GetParameterIndex(id);
  // An unknown or null identifier leaves -1 in *index as well as returning the error.
  return *index < 0 ? AAX_ERROR_UNKNOWN_PARAMETER_ID : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, AAX_CString* id) const {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  const AAX_IParameter* p = parameters_.GetParameter(index);
  if (!p) return AAX_ERROR_UNKNOWN_PARAMETER_ID;
  id->Set(p->Identifier());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, AAX_CString* name) const {
  return answer(parameters_, id, name, [](const AAX_IParameter& p, AAX_CString& out) { out = p.Name(); });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const {
  return answer(parameters_, id, steps, [](const AAX_IParameter& p, int32_t& out) {
    out = static_cast<int32_t>(p.GetNumberOfSteps());
  });
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const {
  return answer(parameters_, id, type,
                [](const AAX_IParameter& p, AAX_EParameterType& out) { out = p.GetType(); });
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const {
  return answer(parameters_, id, automatable,
                [](const AAX_IParameter& p, bool& out) { out = p.Automatable(); });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* value) const {
  return answer(parameters_, id, value,
                [](const AAX_IParameter& p, double& out) { out = p.GetNormalizedValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const {
  return answer(parameters_, id, value,
                [](const AAX_IParameter& p, double& out) { out = p.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID id, AAX_CString* text,
                                                          int32_t maxChars) const {
  return answer(parameters_, id, text, [maxChars](const AAX_IParameter& p, AAX_CString& out) {
    return p.GetValueString(maxChars, &out) ? AAX_SUCCESS : AAX_ERROR_UNSUPPORTED;
  });
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID id, double normalised,
                                                              AAX_CString* text, int32_t maxChars) const {
  // Formats the given value without storing it, so the host can ask for the text of values the
  // parameter does not hold.
  return answer(parameters_, id, text, [=](const AAX_IParameter& p, AAX_CString& out) {
    return p.GetNormalizedValueString(normalised, maxChars, &out) ? AAX_SUCCESS : AAX_ERROR_UNSUPPORTED;
  });
}

AAX_Result AAX_CEffectParameters::GetParameterValueInfo(AAX_CParamID, int32_t, int32_t* value) const {
  if (!value) return AAX_ERROR_NULL_ARGUMENT;
  *value = 0;
  return AAX_ERROR_UNSUPPORTED;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                                 AAX_EUpdateSource) {
  AAX_IParameter* p = parameters_.GetParameterByID(id);
  if (!p) return AAX_ERROR_UNKNOWN_PARAMETER_ID;
  // Stores directly instead of asking the host, so a delivery from the host does not cause a new
  // request. The identifier is marked afterwards, once the new value is in place.
  p->UpdateNormalizedValue(value);
  return packets_.SetDirty(id);
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double value) {
  AAX_IParameter* p = parameters_.GetParameterByID(id);
  if (!p) return AAX_ERROR_UNKNOWN_PARAMETER_ID;
  // With a delegate and an automatable parameter this only posts a request: the stored value stays
  // as it was until the host answers through UpdateParameterNormalizedValue.
  return p->SetNormalizedValue(value);
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID id) {
  AAX_IParameter* p = parameters_.GetParameterByID(id);
  return p ? p->Touch() : AAX_ERROR_UNKNOWN_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID id) {
  AAX_IParameter* p = parameters_.GetParameterByID(id);
  // Ends the touch begun by TouchParameter; this Release has nothing to do with reference counts.
  return p ? p->Release() : AAX_ERROR_UNKNOWN_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_ARGUMENT;
  *count = 1;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  *id = index == 0 ? AAX_SettingsChunkID : 0;
  return index == 0 ? AAX_SUCCESS : AAX_ERROR_BAD_CHUNK_INDEX;
}

// Entries follow the manager's index order. The size is 8 bytes plus, per parameter, 10 and the
// identifier's length: a single parameter "gain" gives 8 + 2 + 4 + 8 = 22 bytes.
std::vector<uint8_t> AAX_CEffectParameters::settingsChunk() const {
  std::vector<uint8_t> out;
  putU32(out, kSettingsVersion);
  putU32(out, static_cast<uint32_t>(parameters_.NumParameters()));
  for (int32_t i = 0; i < parameters_.NumParameters(); ++i) {
    const AAX_IParameter* p = parameters_.GetParameter(i);
    const std::string id = p->Identifier();
    out.push_back(static_cast<uint8_t>(id.size()));
    out.push_back(static_cast<uint8_t>(id.size() >> 8));
    out.insert(out.end(), id.begin(), id.end());
    const double value = p->GetNormalizedValue();
    uint64_t bits = 0;
    // Copies the bit pattern, so the value survives exactly. 1.0 has the bits 0x3FF0000000000000
    // and is written as six zero bytes, then F0 3F.
    std::memcpy(&bits, &value, sizeof bits);
    for (int b = 0; b < 8; ++b) out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  return out;
}

// Builds the whole chunk just to measure it. The length depends on the identifiers and not on the
// values, so it still fits a later GetChunk if the set of parameters is unchanged.
AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID id, uint32_t* size) {
  if (!size) return AAX_ERROR_NULL_ARGUMENT;
  *size = 0;
  if (id != AAX_SettingsChunkID) return AAX_ERROR_UNKNOWN_CHUNK_ID;
  *size = static_cast<uint32_t>(settingsChunk().size());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) {
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  if (id != AAX_SettingsChunkID) return AAX_ERROR_UNKNOWN_CHUNK_ID;
  const std::vector<uint8_t> bytes = settingsChunk();
  // Assign comes first because it refuses bytes beyond the chunk's capacity; on that path the ID
  // and name are untouched too.
  if (!chunk->Assign(bytes.data(), static_cast<uint32_t>(bytes.size()))) return AAX_ERROR_UNSUPPORTED;
  chunk->chunkID = id;
  chunk->SetName("Settings");
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  if (id != AAX_SettingsChunkID) return AAX_ERROR_UNKNOWN_CHUNK_ID;
  // An empty chunk with null data passes here and is refused below, when the version cannot be
  // read.
  if (chunk->size > 0 && !chunk->data) return AAX_ERROR_NULL_ARGUMENT;
  Reader in(chunk->data, chunk->size);
  uint32_t version = 0, count = 0;
  if (!in.u32(&version) || version != kSettingsVersion || !in.u32(&count)) return AAX_ERROR_MISSING_OBJECT;
  // Values are collected here and applied only after the last check, so damage in the final entry
  // cannot leave half the parameters changed.
  std::vector<std::pair<std::string, double>> values;
  // count comes from the data, so no memory is reserved from it; a count of 3 with two entries
  // fails at the third read.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    std::string name;
    double value = 0;
    if (!in.u16(&length) || !in.text(length, &name) || !in.f64(&value)) return AAX_ERROR_MISSING_OBJECT;
    // NaN or infinity refuses the whole chunk; a finite value outside 0 to 1 is passed on to the
    // parameter.
    if (!std::isfinite(value)) return AAX_ERROR_MISSING_OBJECT;
    values.emplace_back(std::move(name), value);
  }
  if (!in.atEnd()) return AAX_ERROR_MISSING_OBJECT;
  // Applied in stored order, so the last of two entries with the same identifier wins; parameters
  // the chunk does not name keep their values.
  for (const auto& [name, value] : values)
    if (parameters_.GetParameterIndex(name.c_str()) >= 0)
      UpdateParameterNormalizedValue(name.c_str(), value, AAX_EUpdateSource::Chunk);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t size) {
  if (size > 0 && !data) return AAX_ERROR_NULL_ARGUMENT;
  // Size 0 with null data is accepted, but memset must not be given a null pointer, hence the
  // check.
  if (size > 0) std::memset(data, 0, size);
  return AAX_SUCCESS;
}
