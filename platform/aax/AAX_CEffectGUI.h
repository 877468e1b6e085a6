#pragma once
// The GUI object of one effect instance, which the host creates through the GUI factory and shows in a
// view container of its own, and the wrapper through which the GUI side talks to that container.
#include <cstdint>

#include "platform/aax/AAX_Host.h"
#include "platform/aax/AAX_Types.h"
#include "platform/aax/AAX_Unknown.h"

class AAX_IEffectGUI : public IACFUnknown {
 public:
  virtual AAX_Result Initialize(AAX_IController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;
  // A container opens the editor in it; null closes it.
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
  virtual AAX_Result GetViewSize(AAX_Size* size) const = 0;
  virtual AAX_Result Draw(const AAX_Rect* area) = 0;
  // The host's regular call on its user-interface thread.
  virtual AAX_Result TimerWakeup() = 0;
  virtual AAX_Result SetControlHighlightInfo(AAX_CParamID id, bool on, AAX_EHighlightColor colour) = 0;
  virtual AAX_Result GetCustomLabel(int32_t selector, AAX_CString* label) const = 0;
};

// Holds a reference to the host's container for as long as it lives and answers for a missing one.
class AAX_VViewContainer {
 public:
  explicit AAX_VViewContainer(AAX_IViewContainer* container);
  ~AAX_VViewContainer();
  AAX_VViewContainer(const AAX_VViewContainer&) = delete;
  AAX_VViewContainer& operator=(const AAX_VViewContainer&) = delete;

  AAX_EViewContainerType GetType() const;
  void* GetPtr() const;
  AAX_Result GetModifiers(uint32_t* modifiers) const;
  AAX_Result SetViewSize(const AAX_Size& size);
  AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers);
  AAX_Result HandleParameterMouseUp(AAX_CParamID id, uint32_t modifiers);
  AAX_IViewContainer* container() const { return container_; }

 private:
  AAX_IViewContainer* container_;
};

// A base for GUI objects: counted, keeps the controller, and answers what it does not do.
class AAX_CEffectGUI : public AAX_CUnknownImpl<AAX_IEffectGUI> {
 public:
  // Null: -20011.
  AAX_Result Initialize(AAX_IController* controller) override;
  AAX_Result Uninitialize() override;
  AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
  // -20004: the base has no view.
  AAX_Result GetViewSize(AAX_Size* size) const override;
  AAX_Result Draw(const AAX_Rect* area) override;
  AAX_Result TimerWakeup() override;
  AAX_Result SetControlHighlightInfo(AAX_CParamID id, bool on, AAX_EHighlightColor colour) override;
  // -20004: no custom labels.
  AAX_Result GetCustomLabel(int32_t selector, AAX_CString* label) const override;

 protected:
  ~AAX_CEffectGUI() override = default;
  AAX_IController* Controller() const { return controller_; }

 private:
  AAX_IController* controller_ = nullptr;
};
