#pragma once
// The generic editor as the tests build it: the framework's generic grid (name, dial and value of every
// parameter, drawn with the bitmap-strip font of skin 101) over any effect, with a factory of its own for
// the tests that want it as an effect's editor. The plug-in itself registers the equaliser's editor.
//
// Threads: setParameter may come on any thread (host automation, the audio thread's MIDI work, the
// effect's own loading) and only marks the parameter, with atomic operations: no lock, no allocation.
// Everything else runs on the user-interface thread, where idle shows the effect's current value of each
// marked parameter before the frame redraws.
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

#include "core/EditorInterface.h"
#include "core/Parameters.h"
#include "core/Plug.h"
#include "ui/framework/VGEditor.h"

class InterimEditor final : public VGEditor {
 public:
  static constexpr int32_t kFontStrip = 101;

  explicit InterimEditor(AudioEffect* effect) : VGEditor(effect) {}

  bool open(void* parentWindow) override { return openGeneric(parentWindow, kFontStrip); }
  // Marks a parameter for the next idle; other indices (GUI tags) have no control here.
  void setParameter(int32_t index, float) override {
    if (index < 0 || index >= kNumParams) return;
    marked_[static_cast<std::size_t>(index) / 32].fetch_or(1u << (index % 32), std::memory_order_release);
  }
  void idle() override {
    if (getFrame() != nullptr && effect != nullptr) {
      for (std::size_t w = 0; w < kWords; ++w) {
        for (uint32_t bits = marked_[w].exchange(0, std::memory_order_acquire); bits != 0; bits &= bits - 1) {
          const auto index = static_cast<int32_t>(w * 32 + static_cast<std::size_t>(std::countr_zero(bits)));
          VGEditor::setParameter(index, effect->getParameter(index));
        }
      }
    }
    VGEditor::idle();
  }

 private:
  static constexpr std::size_t kWords = (kNumParams + 31) / 32;
  std::array<std::atomic<uint32_t>, kWords> marked_{};
};

// The test factory: effects constructed after registerInterimEditor get the generic editor.
inline std::unique_ptr<AEffEditor> makeInterimEditor(Plug& effect) {
  return std::make_unique<InterimEditor>(&effect);
}
inline void registerInterimEditor() { registerPlugEditorFactory(&makeInterimEditor); }
