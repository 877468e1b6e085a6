#pragma once
// The base of every editor an effect can show. It knows its effect and the host window it was opened
// in; everything it draws belongs to derived classes. The effect owns its editor (AudioEffect::setEditor).
#include <cstdint>

class AudioEffect;

// Editor size in pixels, as hosts ask for it.
struct EditorRect {
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
};

// A key as the host delivers it: a character, or a virtual key code with modifiers.
struct EditorKeyCode {
  std::int32_t character = 0;
  std::uint8_t virt = 0;
  std::uint8_t modifier = 0;
};

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
  virtual ~AEffEditor() = default;
  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  virtual AudioEffect* getEffect() { return effect; }
  // Answers the editor's rectangle; false (and null) when it has none.
  virtual bool getRect(EditorRect** rect) {
    if (rect) *rect = nullptr;
    return false;
  }
  // Opens in the host's window. The base only remembers the window; derived editors build their views.
  virtual bool open(void* parentWindow) {
    systemWindow = parentWindow;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual bool onKeyDown(EditorKeyCode& /*key*/) { return false; }
  virtual bool onKeyUp(EditorKeyCode& /*key*/) { return false; }
  // A wheel turn the host delivered through the effect; true when the editor used it.
  virtual bool onWheel(float /*distance*/) { return false; }
  // The effect's new normalised value of a parameter, or a message sent under a GUI tag (500 and up).
  // May be called on any thread; editors that touch views must hand it to their idle.
  virtual void setParameter(std::int32_t /*index*/, float /*value*/) {}

 protected:
  AudioEffect* effect = nullptr;
  void* systemWindow = nullptr;
};
