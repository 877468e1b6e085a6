/*
 * Records what a plug-in declares into plain description structs that can be read back through
 * description(). Work runs from the inside out: a component descriptor is filled and then copied
 * into an effect descriptor by AddComponent, which is copied into the collection by AddEffect.
 * Because each step copies, changes made to a descriptor or property map afterwards do not reach
 * the record that already took it. Objects from the New... methods are owned by their creator and
 * count for nothing until they are passed to the matching add or set call. Arguments are checked
 * before anything is stored, so a refused call leaves the description as it was.
 */
#include "platform/aax/AAX_Descriptions.h"

#include <algorithm>

namespace {

// A context is a small block of slots; an index beyond this is a description fault, not a big context.
constexpr AAX_CFieldIndex kMaxFieldIndex = 63;

// Gives null for a null map and also for another implementation of the interface, whose values
// could not be copied as an AAX_CPropertyMap.
const AAX_CPropertyMap* ownMap(const AAX_IPropertyMap* map) {
  return dynamic_cast<const AAX_CPropertyMap*>(map);
}

AAX_SFieldDescription makeField(AAX_CFieldIndex index, AAX_EFieldKind kind) {
  AAX_SFieldDescription f;
  f.index = index;
  f.kind = kind;
  return f;
}

}  // namespace

// The result points into the procs vector, so it is valid only until that vector changes.
const AAX_SProcEntry* AAX_SEffectDescription::proc(AAX_CProcPtrID id) const {
  const auto found =
      std::find_if(procs.begin(), procs.end(), [id](const AAX_SProcEntry& e) { return e.id == id; });
  return found == procs.end() ? nullptr : &*found;
}

// Comparison is exact. The pointer refers to an element of effects and may dangle once another
// effect is added.
const AAX_SEffectDescription* AAX_SCollectionDescription::effect(const std::string& effectID) const {
  const auto found = std::find_if(effects.begin(), effects.end(),
                                  [&](const AAX_SEffectDescription& e) { return e.effectID == effectID; });
  return found == effects.end() ? nullptr : &*found;
}

// ---- component ----

AAX_Result AAX_CComponentDescriptor::Clear() {
  // The recorded properties go too, but maps_ is kept, so maps handed out earlier by
  // NewPropertyMap stay usable for the next description.
  description_ = AAX_SComponentDescription{};
  return AAX_SUCCESS;
}

// Every Add... method for a field ends here, which keeps indices within 0..63 and unique: each
// index is one context slot, and two fields cannot share it.
AAX_Result AAX_CComponentDescriptor::addField(AAX_SFieldDescription field) {
  if (field.index < 0 || field.index > kMaxFieldIndex) return AAX_ERROR_UNSUPPORTED;
  for (const AAX_SFieldDescription& f : description_.fields)
    if (f.index == field.index) return AAX_ERROR_UNSUPPORTED;
  description_.fields.push_back(std::move(field));
  return AAX_SUCCESS;
}

AAX_Result AAX_CComponentDescriptor::AddAudioIn(AAX_CFieldIndex field) {
  return addField(makeField(field, AAX_EFieldKind::AudioIn));
}
AAX_Result AAX_CComponentDescriptor::AddAudioOut(AAX_CFieldIndex field) {
  return addField(makeField(field, AAX_EFieldKind::AudioOut));
}
AAX_Result AAX_CComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field) {
  return addField(makeField(field, AAX_EFieldKind::BufferLength));
}
AAX_Result AAX_CComponentDescriptor::AddSampleRate(AAX_CFieldIndex field) {
  return addField(makeField(field, AAX_EFieldKind::SampleRate));
}
AAX_Result AAX_CComponentDescriptor::AddClock(AAX_CFieldIndex field) {
  return addField(makeField(field, AAX_EFieldKind::Clock));
}

AAX_Result AAX_CComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type,
                                                 const char* name, uint32_t channelMask) {
  if (!name) return AAX_ERROR_NULL_ARGUMENT;
  AAX_SFieldDescription f = makeField(field, AAX_EFieldKind::MIDINode);
  f.name = name;
  f.nodeType = type;
  f.channelMask = channelMask;
  return addField(std::move(f));
}

AAX_Result AAX_CComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) {
  // Checked before the cast, which would turn -1 into 4294967295 bytes.
  if (dataSize < 0) return AAX_ERROR_UNSUPPORTED;
  AAX_SFieldDescription f = makeField(field, AAX_EFieldKind::PrivateData);
  f.dataSize = static_cast<uint32_t>(dataSize);
  return addField(std::move(f));
}

AAX_Result AAX_CComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                               uint32_t meterCount) {
  // A null list is accepted with a count of 0 and gives a meters field without IDs.
  if (!meterIDs && meterCount > 0) return AAX_ERROR_NULL_ARGUMENT;
  AAX_SFieldDescription f = makeField(field, AAX_EFieldKind::Meters);
  if (meterCount > 0) f.meterIDs.assign(meterIDs, meterIDs + meterCount);
  return addField(std::move(f));
}

AAX_IPropertyMap* AAX_CComponentDescriptor::NewPropertyMap() {
  // The vector holds pointers, so the returned address stays valid when the vector grows.
  maps_.push_back(std::make_unique<AAX_CPropertyMap>());
  return maps_.back().get();
}

AAX_Result AAX_CComponentDescriptor::AddProcessProcNative(AAX_CProcessProc proc,
                                                          const AAX_IPropertyMap* properties) {
  if (!proc || !properties) return AAX_ERROR_NULL_ARGUMENT;
  const AAX_CPropertyMap* map = ownMap(properties);
  if (!map) return AAX_ERROR_MISSING_OBJECT;
  // A later call replaces both the callback and its properties, so the two always come from the
  // same registration.
  description_.processProc = proc;
  description_.properties = *map;
  return AAX_SUCCESS;
}

// ---- effect ----

AAX_IComponentDescriptor* AAX_CEffectDescriptor::NewComponentDescriptor() {
  components_.push_back(std::make_unique<AAX_CComponentDescriptor>());
  return components_.back().get();
}

AAX_Result AAX_CEffectDescriptor::AddComponent(const AAX_IComponentDescriptor* component) {
  if (!component) return AAX_ERROR_NULL_ARGUMENT;
  const auto* own = dynamic_cast<const AAX_CComponentDescriptor*>(component);
  if (!own) return AAX_ERROR_MISSING_OBJECT;
  // A component the host could not run is refused here rather than at instance creation.
  if (!own->description().processProc) return AAX_ERROR_MISSING_OBJECT;
  // Fields are not required, only the callback tested above. Once copied, the same component
  // descriptor can be cleared and filled for the next stem format.
  description_.components.push_back(own->description());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddName(const char* name) {
  if (!name) return AAX_ERROR_NULL_ARGUMENT;
  description_.names.emplace_back(name);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddCategory(uint32_t category) {
  // Categories are bits that accumulate over calls: 1 followed by 4 gives 5, and repeating 1
  // changes nothing.
  description_.category |= category;
  return AAX_SUCCESS;
}

AAX_IPropertyMap* AAX_CEffectDescriptor::NewPropertyMap() {
  maps_.push_back(std::make_unique<AAX_CPropertyMap>());
  return maps_.back().get();
}

AAX_Result AAX_CEffectDescriptor::SetProperties(const AAX_IPropertyMap* properties) {
  if (!properties) return AAX_ERROR_NULL_ARGUMENT;
  const AAX_CPropertyMap* map = ownMap(properties);
  if (!map) return AAX_ERROR_MISSING_OBJECT;
  // Replaces the whole earlier set; properties from two calls are not merged.
  description_.properties = *map;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::addProc(AAX_SProcEntry entry) {
  for (AAX_SProcEntry& e : description_.procs)
    if (e.id == entry.id) {
      // One entry per ID, and the last registration wins. The entire entry is overwritten, so a
      // GUI factory registered under an ID that held a parameters factory leaves createParameters
      // null.
      e = entry;
      return AAX_SUCCESS;
    }
  description_.procs.push_back(entry);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddProcPtr(AAX_CCreateEffectParametersProc proc, AAX_CProcPtrID id) {
  if (!proc) return AAX_ERROR_NULL_ARGUMENT;
  AAX_SProcEntry entry;
  entry.id = id;
  entry.createParameters = proc;
  return addProc(entry);
}

AAX_Result AAX_CEffectDescriptor::AddProcPtr(AAX_CCreateEffectGUIProc proc, AAX_CProcPtrID id) {
  if (!proc) return AAX_ERROR_NULL_ARGUMENT;
  AAX_SProcEntry entry;
  entry.id = id;
  entry.createGUI = proc;
  return addProc(entry);
}

AAX_Result AAX_CEffectDescriptor::AddResourceInfo(int32_t type, const char* fileName) {
  if (!fileName) return AAX_ERROR_NULL_ARGUMENT;
  // Resources are not checked for duplicates; the same type given twice yields two entries in call
  // order.
  description_.resources.push_back({.type = type, .fileName = fileName});
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddMeterDescription(AAX_CTypeID id, const char* name,
                                                      const AAX_IPropertyMap* properties) {
  if (!name || !properties) return AAX_ERROR_NULL_ARGUMENT;
  const AAX_CPropertyMap* map = ownMap(properties);
  if (!map) return AAX_ERROR_MISSING_OBJECT;
  // Unlike procedures, a repeated meter ID is refused and the first description stays.
  for (const AAX_SMeterDescription& m : description_.meters)
    if (m.id == id) return AAX_ERROR_UNSUPPORTED;
  description_.meters.push_back({.id = id, .name = name, .properties = *map});
  return AAX_SUCCESS;
}

// ---- collection ----

AAX_IEffectDescriptor* AAX_CCollection::NewDescriptor() {
  descriptors_.push_back(std::make_unique<AAX_CEffectDescriptor>());
  return descriptors_.back().get();
}

AAX_Result AAX_CCollection::AddEffect(const char* effectID, const AAX_IEffectDescriptor* descriptor) {
  if (!effectID || !descriptor) return AAX_ERROR_NULL_ARGUMENT;
  const auto* own = dynamic_cast<const AAX_CEffectDescriptor*>(descriptor);
  if (!own) return AAX_ERROR_MISSING_OBJECT;
  // Keeps IDs unique, as effect() would only ever find the first of two equal ones.
  if (description_.effect(effectID)) return AAX_ERROR_UNSUPPORTED;
  description_.effects.push_back(own->description());
  // The ID is written into the copy, not the descriptor, so one descriptor can be added under
  // several IDs.
  description_.effects.back().effectID = effectID;
  return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetManufacturerName(const char* name) {
  if (!name) return AAX_ERROR_NULL_ARGUMENT;
  description_.manufacturerName = name;
  return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::AddPackageName(const char* name) {
  if (!name) return AAX_ERROR_NULL_ARGUMENT;
  // Package names accumulate in call order, whereas the manufacturer name and version are
  // overwritten.
  description_.packageNames.emplace_back(name);
  return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetPackageVersion(uint32_t version) {
  description_.packageVersion = version;
  return AAX_SUCCESS;
}
