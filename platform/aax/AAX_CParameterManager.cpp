/*
 * Owns the parameters in a vector and maps each identifier to its position there. Lookup by
 * identifier goes through the index, and the delegate set by Initialize reaches only parameters
 * added afterwards.
 */
#include "platform/aax/AAX_CParameterManager.h"

AAX_CParameterManager::~AAX_CParameterManager() { RemoveAllParameters(); }

void AAX_CParameterManager::Initialize(AAX_IAutomationDelegate* delegate) { automation_ = delegate; }

bool AAX_CParameterManager::AddParameter(std::unique_ptr<AAX_IParameter> parameter) {
  if (!parameter) return false;
  const std::string id = parameter->Identifier();
  if (byID_.count(id)) return false;
  parameter->SetAutomationDelegate(automation_);
  if (automation_ && parameter->Automatable()) automation_->RegisterParameter(parameter->Identifier());
  // Must precede push_back: the count before adding is the new parameter's index, so the third
  // gets 2. Removing single parameters would shift these indices.
  byID_.emplace(id, NumParameters());
  parameters_.push_back(std::move(parameter));
  return true;
}

void AAX_CParameterManager::RemoveAllParameters() {
  // Unregistering needs the identifiers, which the parameters own, so it comes before the clear.
  for (const auto& p : parameters_)
    if (automation_ && p->Automatable()) automation_->UnregisterParameter(p->Identifier());
  parameters_.clear();
  byID_.clear();
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const {
  // The -1 of an unknown identifier ends here as null.
  return index >= 0 && index < NumParameters() ? parameters_[index].get() : nullptr;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const {
  return GetParameter(GetParameterIndex(id));
}

int32_t AAX_CParameterManager::GetParameterIndex(AAX_CParamID id) const {
  if (!id) return -1;
  const auto found = byID_.find(std::string_view(id));
  return found == byID_.end() ? -1 : found->second;
}

AAX_Result AAX_CPacketDispatcher::SetDirty(AAX_CParamID id) {
  return id ? AAX_SUCCESS : AAX_ERROR_NULL_ARGUMENT;
}
