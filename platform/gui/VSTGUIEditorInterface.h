#pragma once
// What the kit asks of the editor that owns a frame: the knob mode, the edit gestures of its controls and
// the idle work the frame wants done while it is busy.
#include <cstdint>

namespace VSTGUI {

class CFrame;

enum CKnobMode : int32_t { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

class VSTGUIEditorInterface {
 public:
  virtual ~VSTGUIEditorInterface() = default;
  virtual void doIdleStuff() {}
  virtual int32_t getKnobMode() const { return kLinearMode; }
  // A control's edit gesture on a parameter (or GUI tag) begins or ends.
  virtual void beginEdit(int32_t index) { (void)index; }
  virtual void endEdit(int32_t index) { (void)index; }
  virtual CFrame* getFrame() const { return frame; }

 protected:
  CFrame* frame = nullptr;
};

}  // namespace VSTGUI
