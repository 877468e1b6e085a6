#pragma once
// The parameters object of one effect instance: what the host calls to initialise the instance, read and
// change its parameters, save and restore its chunks and set up its render context's private data.
// AAX_CEffectParameters is the base effects derive from: it keeps the controller, the parameter manager
// and the packet dispatcher, answers the parameter queries from the manager, and carries every
// parameter's normalised value in the settings chunk ('elck').
#include <cstdint>
#include <vector>

#include "platform/aax/AAX_CParameterManager.h"
#include "platform/aax/AAX_Chunk.h"
#include "platform/aax/AAX_Host.h"
#include "platform/aax/AAX_Types.h"
#include "platform/aax/AAX_Unknown.h"

class AAX_IEffectParameters : public IACFUnknown {
 public:
  // Binds the instance to its host and runs the effect's initialisation; null: -20011.
  virtual AAX_Result Initialize(AAX_IController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;

  virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
  virtual AAX_Result GetParameterIndex(AAX_CParamID id, int32_t* index) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, AAX_CString* id) const = 0;
  virtual AAX_Result GetParameterName(AAX_CParamID id, AAX_CString* name) const = 0;
  virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const = 0;
  virtual AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const = 0;
  virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const = 0;
  virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const = 0;
  // The display text of the current value, or of a given normalised value.
  virtual AAX_Result GetParameterValueString(AAX_CParamID id, AAX_CString* text, int32_t maxChars) const = 0;
  virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalised, AAX_CString* text,
                                                 int32_t maxChars) const = 0;
  // Extra facts about a parameter, asked by selector.
  virtual AAX_Result GetParameterValueInfo(AAX_CParamID id, int32_t selector, int32_t* value) const = 0;

  // The host's delivery of a value (after automation, a control, a chunk, ...).
  virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                    AAX_EUpdateSource source) = 0;
  // The effect's own requests, passed to the host's automation delegate.
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) = 0;
  virtual AAX_Result TouchParameter(AAX_CParamID id) = 0;
  virtual AAX_Result ReleaseParameter(AAX_CParamID id) = 0;

  virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) = 0;
  virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;

  // Fills a private-data field of a new render context (host threads, before the context is used).
  virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) = 0;
};

class AAX_CEffectParameters : public AAX_CUnknownImpl<AAX_IEffectParameters> {
 public:
  AAX_CEffectParameters() = default;

  AAX_Result Initialize(AAX_IController* controller) override;
  AAX_Result Uninitialize() override;

  AAX_Result GetNumberOfParameters(int32_t* count) const override;
  AAX_Result GetParameterIndex(AAX_CParamID id, int32_t* index) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, AAX_CString* id) const override;
  AAX_Result GetParameterName(AAX_CParamID id, AAX_CString* name) const override;
  AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const override;
  AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const override;
  AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const override;
  AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const override;
  AAX_Result GetParameterValueString(AAX_CParamID id, AAX_CString* text, int32_t maxChars) const override;
  AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalised, AAX_CString* text,
                                         int32_t maxChars) const override;
  // The base knows no selectors: value 0, -20009.
  AAX_Result GetParameterValueInfo(AAX_CParamID id, int32_t selector, int32_t* value) const override;

  // Unknown ID: -20001. Otherwise the parameter stores the value and the answer is the packet
  // dispatcher's for the ID.
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource source) override;
  AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override;
  AAX_Result TouchParameter(AAX_CParamID id) override;
  AAX_Result ReleaseParameter(AAX_CParamID id) override;

  // The base has one chunk, the settings chunk.
  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override;
  // A settings chunk that does not read whole is refused (-20004) and nothing changes; values of
  // identifiers this instance does not have are skipped. Each value goes through
  // UpdateParameterNormalizedValue with the chunk as source.
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;

  // Zero-fills the field.
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) override;

 protected:
  ~AAX_CEffectParameters() override = default;

  // The effect's own initialisation, run by Initialize once the controller is known.
  virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

  AAX_IController* Controller() const { return controller_; }
  AAX_IAutomationDelegate* AutomationDelegate() const { return automation_; }
  AAX_CParameterManager& ParameterManager() { return parameters_; }
  const AAX_CParameterManager& ParameterManager() const { return parameters_; }
  AAX_CPacketDispatcher& PacketDispatcher() { return packets_; }

 private:
  std::vector<uint8_t> settingsChunk() const;

  AAX_IController* controller_ = nullptr;
  AAX_IAutomationDelegate* automation_ = nullptr;
  AAX_CParameterManager parameters_;
  AAX_CPacketDispatcher packets_;
};
