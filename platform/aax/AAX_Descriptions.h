#pragma once
// How a plug-in library describes its effects: a collection of effect descriptors, each with its
// components (one per stem format: render context fields, properties, render callback), meters, factory
// procedures and resources. The plug-in fills the descriptors through the interfaces; the host reads the
// finished description records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/AAX_PropertyMap.h"
#include "platform/aax/AAX_Types.h"

class AAX_IEffectParameters;
class AAX_IEffectGUI;

// The render callback: called on the audio thread with the range [first, last) of instance contexts.
// Each context is a block of pointer-sized slots, slot i holding field i (see AAX_EFieldKind).
using AAX_CProcessProc = void (*)(void* const first[], const void* last);
// Factory procedures; each answers a new object holding one reference for the caller.
using AAX_CCreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CCreateEffectGUIProc = AAX_IEffectGUI* (*)();

// What the host puts into a context slot for each kind of field.
enum class AAX_EFieldKind : int32_t {
  AudioIn,       // float* const* : one pointer per input channel
  AudioOut,      // float* const* : one pointer per output channel
  BufferLength,  // int32_t*      : samples in this call
  SampleRate,    // AAX_CSampleRate*
  Clock,         // AAX_CTimestamp* : samples rendered before this call
  MIDINode,      // AAX_IMIDINode*
  PrivateData,   // void*         : dataSize bytes, filled by the effect's ResetFieldData
  Meters,        // float* const* : one pointer per meter of meterIDs
};

struct AAX_SFieldDescription {
  AAX_CFieldIndex index = 0;
  AAX_EFieldKind kind = AAX_EFieldKind::AudioIn;
  std::string name;                                            // MIDI nodes
  AAX_EMIDINodeType nodeType = AAX_EMIDINodeType::LocalInput;  // MIDI nodes
  uint32_t channelMask = 0;                                    // MIDI nodes
  uint32_t dataSize = 0;                                       // private data
  std::vector<AAX_CTypeID> meterIDs;                           // meters
};

struct AAX_SComponentDescription {
  std::vector<AAX_SFieldDescription> fields;  // in the order they were added
  AAX_CProcessProc processProc = nullptr;
  AAX_CPropertyMap properties;  // the map the render callback was registered with
};

struct AAX_SMeterDescription {
  AAX_CTypeID id = 0;
  std::string name;
  AAX_CPropertyMap properties;
};

struct AAX_SProcEntry {
  AAX_CProcPtrID id = 0;
  AAX_CCreateEffectParametersProc createParameters = nullptr;  // set for a parameters factory
  AAX_CCreateEffectGUIProc createGUI = nullptr;                // set for a GUI factory
};

struct AAX_SResourceDescription {
  int32_t type = 0;
  std::string fileName;
};

struct AAX_SEffectDescription {
  std::string effectID;
  std::vector<std::string> names;
  uint32_t category = 0;
  AAX_CPropertyMap properties;
  std::vector<AAX_SComponentDescription> components;
  std::vector<AAX_SMeterDescription> meters;
  std::vector<AAX_SProcEntry> procs;
  std::vector<AAX_SResourceDescription> resources;

  const AAX_SProcEntry* proc(AAX_CProcPtrID id) const;
};

struct AAX_SCollectionDescription {
  std::string manufacturerName;
  std::vector<std::string> packageNames;
  uint32_t packageVersion = 0;
  std::vector<AAX_SEffectDescription> effects;

  const AAX_SEffectDescription* effect(const std::string& effectID) const;
};

class AAX_IComponentDescriptor {
 public:
  virtual ~AAX_IComponentDescriptor() = default;
  // Forgets the fields and the render callback, so that one descriptor can describe one stem format after
  // the other.
  virtual AAX_Result Clear() = 0;
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSampleRate(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddClock(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                 uint32_t channelMask) = 0;
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) = 0;
  virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t meterCount) = 0;
  // A map owned by this descriptor, alive as long as it is; null when none can be made.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  // The map's properties are copied.
  virtual AAX_Result AddProcessProcNative(AAX_CProcessProc proc, const AAX_IPropertyMap* properties) = 0;
};

class AAX_IEffectDescriptor {
 public:
  virtual ~AAX_IEffectDescriptor() = default;
  // A descriptor owned by this one, alive as long as it is; null when none can be made.
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  // Copies what the component descriptor holds now.
  virtual AAX_Result AddComponent(const AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result SetProperties(const AAX_IPropertyMap* properties) = 0;
  virtual AAX_Result AddProcPtr(AAX_CCreateEffectParametersProc proc, AAX_CProcPtrID id) = 0;
  virtual AAX_Result AddProcPtr(AAX_CCreateEffectGUIProc proc, AAX_CProcPtrID id) = 0;
  virtual AAX_Result AddResourceInfo(int32_t type, const char* fileName) = 0;
  virtual AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name,
                                         const AAX_IPropertyMap* properties) = 0;
};

class AAX_ICollection {
 public:
  virtual ~AAX_ICollection() = default;
  // A descriptor owned by the collection, alive as long as it is; null when none can be made.
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  // Copies what the descriptor holds now under the effect ID; an ID given twice is refused.
  virtual AAX_Result AddEffect(const char* effectID, const AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

// The library's own implementations, which record into the description records.
class AAX_CComponentDescriptor final : public AAX_IComponentDescriptor {
 public:
  AAX_Result Clear() override;
  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddSampleRate(AAX_CFieldIndex field) override;
  AAX_Result AddClock(AAX_CFieldIndex field) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                         uint32_t channelMask) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t meterCount) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProcNative(AAX_CProcessProc proc, const AAX_IPropertyMap* properties) override;

  const AAX_SComponentDescription& description() const { return description_; }

 private:
  AAX_Result addField(AAX_SFieldDescription field);

  AAX_SComponentDescription description_;
  std::vector<std::unique_ptr<AAX_CPropertyMap>> maps_;
};

class AAX_CEffectDescriptor final : public AAX_IEffectDescriptor {
 public:
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(const AAX_IComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result SetProperties(const AAX_IPropertyMap* properties) override;
  AAX_Result AddProcPtr(AAX_CCreateEffectParametersProc proc, AAX_CProcPtrID id) override;
  AAX_Result AddProcPtr(AAX_CCreateEffectGUIProc proc, AAX_CProcPtrID id) override;
  AAX_Result AddResourceInfo(int32_t type, const char* fileName) override;
  AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name,
                                 const AAX_IPropertyMap* properties) override;

  const AAX_SEffectDescription& description() const { return description_; }

 private:
  AAX_Result addProc(AAX_SProcEntry entry);

  AAX_SEffectDescription description_;
  std::vector<std::unique_ptr<AAX_CComponentDescriptor>> components_;
  std::vector<std::unique_ptr<AAX_CPropertyMap>> maps_;
};

class AAX_CCollection final : public AAX_ICollection {
 public:
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, const AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;

  const AAX_SCollectionDescription& description() const { return description_; }

 private:
  AAX_SCollectionDescription description_;
  std::vector<std::unique_ptr<AAX_CEffectDescriptor>> descriptors_;
};
