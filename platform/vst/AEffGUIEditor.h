#pragma once
// The base of editors drawn with the GUI kit. It keeps the editor rectangle and the kit frame, answers the
// kit's questions (knob mode, edit gestures, which reach the effect as the host's begin and end edit) and
// hands the host's idle, key and wheel calls to the frame.
//
// The parent window given to open() is what the frame takes as its system window: a
// VSTGUI::PlatformParent, or null for a headless frame. The effect owns its editor: constructing one
// registers it with the effect, which deletes it.
#include <cstdint>

#include "platform/gui/CFrame.h"
#include "platform/gui/VSTGUIEditorInterface.h"
#include "platform/vst/AEffEditor.h"

class AEffGUIEditor : public AEffEditor, public VSTGUI::VSTGUIEditorInterface {
 public:
  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  bool getRect(EditorRect** rect) override;
  // Remembers the parent window; derived editors create their frame on it.
  bool open(void* parentWindow) override;
  void close() override;
  // Open while there is a frame (a headless editor has no parent window) or a parent window.
  bool isOpen() override { return frame != nullptr || AEffEditor::isOpen(); }
  // The frame's idle, unless the editor is already inside its own idle work.
  void idle() override;
  // Keys go to the frame; true when a view took them.
  bool onKeyDown(EditorKeyCode& key) override;
  bool onKeyUp(EditorKeyCode& key) override;
  // The host's wheel goes to the frame at the pointer's last position, with the buttons held.
  bool onWheel(float distance) override;
  // The knob mode every editor of the process uses (circular, relative circular or linear).
  virtual bool setKnobMode(std::int32_t mode);
  // Redraws a part of the editor at once (null: all of it).
  virtual void draw(EditorRect* rect);

  void doIdleStuff() override;
  std::int32_t getKnobMode() const override { return knobMode; }
  void beginEdit(std::int32_t index) override;
  void endEdit(std::int32_t index) override;

  static std::int32_t knobMode;

 protected:
  EditorRect rect;
  bool inIdleStuff = false;
};
