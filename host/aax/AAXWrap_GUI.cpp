/*
 * Connects a borrowed effect editor to the host's view container. Initialize finds the editor
 * through the parameters object and holds a reference to that object; SetViewContainer then opens
 * the editor in the container's window, and frameCallback carries its clicks and size changes back
 * to the host. The callback and the open flag are set before the editor opens, and closing runs
 * before the container or the parameters reference goes, because the editor uses the first and may
 * die with the second.
 */
#include "host/aax/AAXWrap_GUI.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/aax/AAXWrap_Parameters.h"
#include "platform/gui/CFrame.h"
#include "platform/vst/AEffGUIEditor.h"
#include "platform/vst/AudioEffect.h"
#include "ui/framework/VGEditor.h"

namespace {

// A host coordinate as a frame coordinate: truncated, and kept where the conversion is defined.
VSTGUI::CCoord frameCoordinate(double v) {
  // 2^30 fits a 32-bit integer with room to spare: 3e9 becomes 1073741824. Clamping does not
  // remove a NaN, so Draw rejects non-finite values first.
  constexpr double kLimit = 1 << 30;
  return static_cast<VSTGUI::CCoord>(std::clamp(v, -kLimit, kLimit));
}

}  // namespace

AAXWrap_GUI::~AAXWrap_GUI() {
  // The editor closes before the reference goes, since the release may destroy the effect that
  // owns it. After Uninitialize both steps find nothing to do.
  SetViewContainer(nullptr);
  if (parameters_ != nullptr) parameters_->Release();
}

AAX_Result AAXWrap_GUI::Initialize(AAX_IController* controller) {
  if (controller == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  AAX_IEffectParameters* parameters = controller->GetEffectParameters();
  if (parameters == nullptr) return AAX_ERROR_MISSING_OBJECT;
  AAX_CEffectGUI::Initialize(controller);
  // The new reference is taken before the old one is dropped, so initialising again with the same
  // object cannot bring its count to zero in between.
  parameters->AddRef();
  if (parameters_ != nullptr) parameters_->Release();
  parameters_ = parameters;
  // Another kind of parameters object leaves the editor null; Initialize still succeeds, and the
  // later operations treat it as having no editor.
  auto* adapter = dynamic_cast<AAXWrap_Parameters*>(parameters);
  editor_ = adapter != nullptr ? adapter->effect().getEditor() : nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::Uninitialize() {
  SetViewContainer(nullptr);
  // The effect that owns the editor may go with the parameters object.
  editor_ = nullptr;
  if (parameters_ != nullptr) std::exchange(parameters_, nullptr)->Release();
  return AAX_CEffectGUI::Uninitialize();
}

AAX_Result AAXWrap_GUI::SetViewContainer(AAX_IViewContainer* container) {
  if (container_) {
    // The editor leaves the host's window before the window's container is let go.
    closeEditor();
    container_.reset();
  }
  if (container == nullptr) return AAX_SUCCESS;
  // Stored before the editor opens, because frameCallback ignores events while no container is
  // held and a size reported during opening would be lost.
  container_ = std::make_unique<AAX_VViewContainer>(container);
  openInViewContainer();
  return AAX_SUCCESS;
}

void AAXWrap_GUI::openInViewContainer() {
  // Other container types have no native window to hand over, so the editor is opened with null.
  if (container_->GetType() == AAX_EViewContainerType::NativeWindow)
    openEditor(container_->GetPtr());
  else
    openEditor(nullptr);
}

void AAXWrap_GUI::openEditor(void* window) {
  nativeWindow_ = window;
  if (editor_ == nullptr) return;
  setEditorHostCallback(this);
  // Open before the editor's open runs: it may report its size (event 1) while it builds.
  open_ = true;
  editor_->open(window);
}

void AAXWrap_GUI::closeEditor() {
  if (editor_ != nullptr && open_) {
    // Detached first, so nothing the editor reports while closing reaches the host.
    setEditorHostCallback(nullptr);
    editor_->close();
  }
  open_ = false;
  nativeWindow_ = nullptr;
}

AEffGUIEditor* AAXWrap_GUI::kitEditor() const { return dynamic_cast<AEffGUIEditor*>(editor_); }

VSTGUI::CFrame* AAXWrap_GUI::frame() const {
  if (!open_) return nullptr;
  AEffGUIEditor* editor = kitEditor();
  return editor != nullptr ? editor->getFrame() : nullptr;
}

AAX_Result AAXWrap_GUI::GetViewSize(AAX_Size* size) const {
  if (size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  EditorRect* rect = nullptr;
  if (editor_ == nullptr || !editor_->getRect(&rect) || rect == nullptr) return AAX_ERROR_MISSING_OBJECT;
  size->height = static_cast<float>(rect->bottom - rect->top);
  size->width = static_cast<float>(rect->right - rect->left);
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::Draw(const AAX_Rect* area) {
  VSTGUI::CFrame* f = frame();
  if (f == nullptr || area == nullptr) return AAX_SUCCESS;
  const double left = area->left, top = area->top;
  const double right = left + area->width, bottom = top + area->height;
  // Checked on the computed corners, so an infinite or NaN width or height is caught as well as a
  // bad origin.
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
    return AAX_SUCCESS;
  f->invalidate(VSTGUI::CRect(frameCoordinate(left), frameCoordinate(top), frameCoordinate(right),
                              frameCoordinate(bottom)));
  // Invalidating marks the area; the idle call right after it does the drawing within this call.
  f->idle();
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::TimerWakeup() {
  if (editor_ != nullptr) editor_->idle();
  return AAX_SUCCESS;
}

AAX_Result AAXWrap_GUI::SetControlHighlightInfo(AAX_CParamID id, bool on, AAX_EHighlightColor colour) {
  if (parameters_ == nullptr || editor_ == nullptr || id == nullptr) return AAX_SUCCESS;
  int32_t index = -1;
  if (parameters_->GetParameterIndex(id, &index) != AAX_SUCCESS || index < 0) return AAX_SUCCESS;
  setEditorHighlight(index, on, static_cast<int32_t>(colour));
  return AAX_SUCCESS;
}

int32_t AAXWrap_GUI::frameCallback(int32_t event, int32_t value) {
  VSTGUI::CFrame* f = frame();
  if (editor_ == nullptr || f == nullptr || parameters_ == nullptr || !container_) return 0;
  switch (event) {
    case kFrameEventMouseDown: {
      if (value < 0) return 0;
      // Only parameters have host IDs; a GUI tag's click stays the editor's.
      AAX_CString id;
      if (parameters_->GetParameterIDFromIndex(value, &id) != AAX_SUCCESS) return 0;
      uint32_t modifiers = 0;
      // If the container cannot report its modifiers, the click is offered with none, not even the
      // secondary-button bit.
      if (container_->GetModifiers(&modifiers) == AAX_SUCCESS) {
        if (f->getCurrentMouseButtons() & VSTGUI::kRButton) modifiers |= kSecondaryButtonModifier;
      } else {
        modifiers = 0;
      }
      if (container_->HandleParameterMouseDown(id.Get(), modifiers) == AAX_SUCCESS) return 1;
      // A host that declines the press is offered the release; accepting either one keeps the
      // click from the editor.
      if (container_->HandleParameterMouseUp(id.Get(), modifiers) == AAX_SUCCESS) return 1;
      return 0;
    }
    case kFrameEventSizeChanged: {
      AAX_Size size;
      // The size is read from the editor's rectangle, not from value.
      if (GetViewSize(&size) == AAX_SUCCESS) container_->SetViewSize(size);
      return 0;
    }
    default:
      return 0;
  }
}

void AAXWrap_GUI::setEditorHostCallback(iVSTFrameCallbackInterface* callback) {
  if (auto* editor = dynamic_cast<VGEditor*>(editor_)) editor->setHostCallback(callback);
}

void AAXWrap_GUI::setEditorHighlight(int32_t index, bool on, int32_t colour) {
  if (auto* editor = dynamic_cast<VGEditor*>(editor_)) editor->setHighlight(index, on, colour);
}

AAX_IEffectGUI* createEffectGUI() { return new AAXWrap_GUI; }
