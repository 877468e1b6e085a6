#include "host/aax/EffectDescription.h"

#include "host/aax/AAXWrap_GUI.h"
#include "host/aax/AAXWrap_Parameters.h"
#include "platform/aax/ACFEntryPoints.h"

namespace {

const StemFormatEntry* stemFormatEntry(AAX_EStemFormat format) {
  for (const StemFormatEntry& entry : kStemFormats)
    if (entry.format == format) return &entry;
  return nullptr;
}

}  // namespace

AAX_Result describeStemFormat(AAX_EStemFormat format, AAX_IComponentDescriptor* component) {
  const StemFormatEntry* entry = stemFormatEntry(format);
  if (!component || !entry) return AAX_ERROR_MISSING_OBJECT;
  component->AddAudioIn(kFieldAudioIn);
  component->AddAudioOut(kFieldAudioOut);
  component->AddAudioBufferLength(kFieldBufferLength);
  component->AddSampleRate(kFieldSampleRate);
  component->AddClock(kFieldClock);
  component->AddMIDINode(kFieldMidiIn, AAX_EMIDINodeType::LocalInput, "MIDI In", 15);
  component->AddMIDINode(kFieldTransport, AAX_EMIDINodeType::Transport, "Transport", 0xFFFF);
  component->AddPrivateData(kFieldInstance, static_cast<std::int32_t>(sizeof(AAXWrap_Parameters*)));
  AAX_CTypeID meters[kHostMeters.size()];
  for (std::size_t i = 0; i < kHostMeters.size(); ++i) meters[i] = kHostMeters[i].id;
  component->AddMeters(kFieldMeters, meters, static_cast<std::uint32_t>(kHostMeters.size()));
  component->AddPrivateData(kFieldSpare, 4);

  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (!properties) return AAX_ERROR_MISSING_OBJECT;
  properties->AddProperty(AAX_EProperty::ManufacturerID,
                          static_cast<std::int32_t>(kHalvorstineManufacturerID));
  properties->AddProperty(AAX_EProperty::ProductID, static_cast<std::int32_t>(kHalvorstineProductID));
  properties->AddProperty(AAX_EProperty::InputStemFormat, static_cast<std::int32_t>(format));
  properties->AddProperty(AAX_EProperty::OutputStemFormat, static_cast<std::int32_t>(format));
  properties->AddProperty(AAX_EProperty::Property60, 1);
  properties->AddProperty(AAX_EProperty::NativePlugInID, static_cast<std::int32_t>(entry->nativeID));
  properties->AddProperty(AAX_EProperty::AudioSuitePlugInID, static_cast<std::int32_t>(entry->audioSuiteID));
  component->AddProcessProcNative(&AAXWrap_Parameters::algorithmProcess, properties);
  return AAX_SUCCESS;
}

AAX_Result describeEffect(AAX_IEffectDescriptor* effect) {
  if (!effect) return AAX_ERROR_MISSING_OBJECT;
  effect->AddName(kHalvorstineName);
  effect->AddCategory(AAX_EffectCategory_EQ);
  AAX_IPropertyMap* effectProperties = effect->NewPropertyMap();
  if (!effectProperties) return AAX_ERROR_MISSING_OBJECT;
  effect->SetProperties(effectProperties);

  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  if (!component) return AAX_ERROR_MISSING_OBJECT;
  for (const StemFormatEntry& entry : kStemFormats) {
    component->Clear();
    const AAX_Result result = describeStemFormat(entry.format, component);
    if (result != AAX_SUCCESS) return result;
    effect->AddComponent(component);
  }

  effect->AddProcPtr(&createEffectParameters, AAX_ProcPtrID_EffectParameters);
  effect->AddProcPtr(&createEffectGUI, AAX_ProcPtrID_EffectGUI);
  effect->AddResourceInfo(AAX_ResourceType_PageTable, "PageTable.xml");

  for (const MeterEntry& meter : kHostMeters) {
    AAX_IPropertyMap* properties = effect->NewPropertyMap();
    if (!properties) return AAX_ERROR_MISSING_OBJECT;
    properties->AddProperty(AAX_EProperty::MeterType, meter.type);
    properties->AddProperty(AAX_EProperty::MeterOrientation, meter.orientation);
    effect->AddMeterDescription(meter.id, meter.name, properties);
  }
  return AAX_SUCCESS;
}

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  if (!collection) return AAX_ERROR_NULL_ARGUMENT;
  AAX_IEffectDescriptor* effect = collection->NewDescriptor();
  if (!effect) return AAX_ERROR_MISSING_OBJECT;
  const AAX_Result result = describeEffect(effect);
  if (result != AAX_SUCCESS) return result;
  collection->AddEffect(kHalvorstineEffectID, effect);
  collection->SetManufacturerName(kHalvorstineManufacturer);
  collection->AddPackageName(kHalvorstineName);
  collection->SetPackageVersion(kHalvorstinePackageVersion);
  return AAX_SUCCESS;
}
