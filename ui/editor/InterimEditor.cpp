#include "ui/editor/InterimEditor.h"

#include <bit>

#include "core/EditorInterface.h"
#include "core/Plug.h"

void InterimEditor::setParameter(int32_t index, float) {
  if (index < 0 || index >= kNumParams) return;
  marked_[static_cast<std::size_t>(index) / 32].fetch_or(1u << (index % 32), std::memory_order_release);
}

void InterimEditor::idle() {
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

std::unique_ptr<AEffEditor> makeInterimEditor(Plug& effect) {
  return std::make_unique<InterimEditor>(&effect);
}

void registerInterimEditor() { registerPlugEditorFactory(&makeInterimEditor); }
