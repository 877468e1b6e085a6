#pragma once
// The effect's editor until the equaliser's own editor is registered: the framework's generic grid (name,
// dial and value of every parameter, drawn with the bitmap-strip font of skin 101).
//
// Threads: setParameter may come on any thread (host automation, the audio thread's MIDI work, the
// effect's own loading) and only marks the parameter, with atomic operations: no lock, no allocation.
// Everything else runs on the user-interface thread, where idle shows the effect's current value of each
// marked parameter before the frame redraws.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/Parameters.h"
#include "ui/framework/VGEditor.h"

class Plug;

class InterimEditor final : public VGEditor {
 public:
  static constexpr int32_t kFontStrip = 101;

  explicit InterimEditor(AudioEffect* effect) : VGEditor(effect) {}

  bool open(void* parentWindow) override { return openGeneric(parentWindow, kFontStrip); }
  // Marks a parameter for the next idle; other indices (GUI tags) have no control here.
  void setParameter(int32_t index, float value) override;
  void idle() override;

 private:
  static constexpr std::size_t kWords = (kNumParams + 31) / 32;
  std::array<std::atomic<uint32_t>, kWords> marked_{};
};

// The editor factory the effect asks at construction.
std::unique_ptr<AEffEditor> makeInterimEditor(Plug& effect);
// Makes it the process's editor factory.
void registerInterimEditor();
