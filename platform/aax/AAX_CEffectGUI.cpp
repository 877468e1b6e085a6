/*
 * Wraps the host's view container for the GUI side and gives GUI objects their default answers.
 * The wrapper checks arguments first, then forwards to the container or reports it missing. The
 * base GUI object keeps only the controller: it does not store a container handed to it, so a
 * derived class that shows an editor must override SetViewContainer.
 */
#include "platform/aax/AAX_CEffectGUI.h"

AAX_VViewContainer::AAX_VViewContainer(AAX_IViewContainer* container) : container_(container) {
  // Paired with the Release in the destructor; copying is deleted, so the two stay balanced.
  if (container_) container_->AddRef();
}

AAX_VViewContainer::~AAX_VViewContainer() {
  if (container_) container_->Release();
}

AAX_EViewContainerType AAX_VViewContainer::GetType() const {
  return container_ ? container_->GetType() : AAX_EViewContainerType::Null;
}

void* AAX_VViewContainer::GetPtr() const { return container_ ? container_->GetPtr() : nullptr; }

AAX_Result AAX_VViewContainer::GetModifiers(uint32_t* modifiers) const {
  if (!modifiers) return AAX_ERROR_NULL_ARGUMENT;
  return container_ ? container_->GetModifiers(modifiers) : AAX_ERROR_MISSING_OBJECT;
}

AAX_Result AAX_VViewContainer::SetViewSize(const AAX_Size& size) {
  return container_ ? container_->SetViewSize(size) : AAX_ERROR_MISSING_OBJECT;
}

AAX_Result AAX_VViewContainer::HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  return container_ ? container_->HandleParameterMouseDown(id, modifiers) : AAX_ERROR_MISSING_OBJECT;
}

AAX_Result AAX_VViewContainer::HandleParameterMouseUp(AAX_CParamID id, uint32_t modifiers) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  return container_ ? container_->HandleParameterMouseUp(id, modifiers) : AAX_ERROR_MISSING_OBJECT;
}

AAX_Result AAX_CEffectGUI::Initialize(AAX_IController* controller) {
  if (!controller) return AAX_ERROR_NULL_ARGUMENT;
  controller_ = controller;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize() {
  // A virtual call, so a derived editor closes here while Controller() still answers; clearing the
  // controller first would leave it null during the closing.
  SetViewContainer(nullptr);
  controller_ = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer*) { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Size* size) const {
  // Both outcomes are errors, and the size is left unwritten.
  return size ? AAX_ERROR_MISSING_OBJECT : AAX_ERROR_NULL_ARGUMENT;
}

AAX_Result AAX_CEffectGUI::Draw(const AAX_Rect*) { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::TimerWakeup() { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::SetControlHighlightInfo(AAX_CParamID, bool, AAX_EHighlightColor) {
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetCustomLabel(int32_t, AAX_CString*) const { return AAX_ERROR_MISSING_OBJECT; }
