#pragma once
// The AAX GUI object of one instance: opens the effect's editor in the host's view container, passes the
// host's timer, redraw and highlight requests on to it, and answers the editor's frame callback, so that
// a click on a parameter control goes to the host first (its automation shortcuts) and a new editor size
// becomes the container's size.
//
// Threads: the host calls every operation on its user-interface thread, and the editor calls back on the
// same thread. The editor belongs to the effect; this object only borrows it between Initialize and
// Uninitialize, while it holds a reference to the parameters object that owns the effect.
#include <cstdint>
#include <memory>

#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_CEffectParameters.h"
#include "ui/framework/FrameCallback.h"

class AEffEditor;
class AEffGUIEditor;
namespace VSTGUI {
class CFrame;
}

class AAXWrap_GUI final : public AAX_CEffectGUI, public iVSTFrameCallbackInterface {
 public:
  AAXWrap_GUI() = default;

  // Null controller: -20011; a controller without a parameters object: -20004.
  AAX_Result Initialize(AAX_IController* controller) override;
  // Closes the editor and lets go of the parameters object and the editor.
  AAX_Result Uninitialize() override;
  // A container opens the editor in it (after closing it in the one held before); null only closes it.
  AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
  // The editor rectangle's height and width; -20004 without an editor or a rectangle.
  AAX_Result GetViewSize(AAX_Size* size) const override;
  // Redraws an area of the frame now; a rectangle with a non-finite corner or size does nothing.
  AAX_Result Draw(const AAX_Rect* area) override;
  // The editor's idle: the only regular call the editor gets.
  AAX_Result TimerWakeup() override;
  // The host's highlight of a parameter's controls; an ID that names no parameter does nothing.
  AAX_Result SetControlHighlightInfo(AAX_CParamID id, bool on, AAX_EHighlightColor colour) override;

  // The editor's frame callback. Event 0 (a mouse-down on the control of parameter value): 1 when the
  // host took the click, else 0. Event 1 (the editor's size changed): the container takes the editor's
  // size. 0 for anything else, and whenever the editor, frame, parameters or container is missing.
  int32_t frameCallback(int32_t event, int32_t value) override;

  // The secondary-button bit added to the container's modifiers when that button is down.
  static constexpr uint32_t kSecondaryButtonModifier = 0x10;

 private:
  ~AAXWrap_GUI() override;

  void openInViewContainer();
  void openEditor(void* window);
  void closeEditor();
  // The editor's frame while it is open in a container, else null.
  VSTGUI::CFrame* frame() const;
  AEffGUIEditor* kitEditor() const;
  // What only the framework's editor has: the frame callback it forwards to, and host highlights.
  void setEditorHostCallback(iVSTFrameCallbackInterface* callback);
  void setEditorHighlight(int32_t index, bool on, int32_t colour);

  AEffEditor* editor_ = nullptr;
  bool open_ = false;  // the editor was opened in the container held
  void* nativeWindow_ = nullptr;
  AAX_IEffectParameters* parameters_ = nullptr;  // one reference held while initialised
  std::unique_ptr<AAX_VViewContainer> container_;
};

// Procedure 1 of the description.
AAX_IEffectGUI* createEffectGUI();
