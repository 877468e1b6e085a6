/*
 * Connects the host's editor calls to the kit frame and passes edit gestures back to the effect.
 * Keys, wheel turns and idle calls go to the frame; without one they do nothing or answer false.
 * Derived editors supply the frame and fill in rect. Only doIdleStuff sets inIdleStuff, which
 * keeps idle work from nesting.
 */
#include "platform/vst/AEffGUIEditor.h"

#include "platform/vst/AudioEffectX.h"

std::int32_t AEffGUIEditor::knobMode = VSTGUI::kCircularMode;

namespace {

VSTGUI::CKeyCode toKitKey(const EditorKeyCode& key) {
  VSTGUI::CKeyCode k;
  k.character = key.character;
  k.virt = key.virt;
  k.modifier = key.modifier;
  return k;
}

}  // namespace

// Registering hands ownership to the effect, which later deletes the editor, so with a non-null
// effect it must be created with new.
AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
  if (effect != nullptr) effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(EditorRect** r) {
  if (r == nullptr) return false;
  *r = &rect;
  return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
  AEffEditor::open(parentWindow);
  return true;
}

// Leaves frame alone, so isOpen stays true until a derived editor clears it.
void AEffGUIEditor::close() { AEffEditor::close(); }

void AEffGUIEditor::idle() {
  if (inIdleStuff || frame == nullptr) return;
  frame->idle();
}

void AEffGUIEditor::doIdleStuff() {
  if (inIdleStuff) return;
  inIdleStuff = true;
  if (frame != nullptr) frame->idle();
  inIdleStuff = false;
}

bool AEffGUIEditor::onKeyDown(EditorKeyCode& key) {
  return frame != nullptr && frame->platformKeyDown(toKitKey(key)) > 0;
}

bool AEffGUIEditor::onKeyUp(EditorKeyCode& key) {
  return frame != nullptr && frame->platformKeyUp(toKitKey(key)) > 0;
}

bool AEffGUIEditor::onWheel(float distance) {
  if (frame == nullptr) return false;
  VSTGUI::CPoint where;
  frame->getCurrentLocation(where);
  return frame->platformWheel(where, VSTGUI::kMouseWheelAxisY, distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(std::int32_t mode) {
  if (mode < VSTGUI::kCircularMode || mode > VSTGUI::kLinearMode) return false;
  knobMode = mode;
  return true;
}

void AEffGUIEditor::draw(EditorRect* r) {
  if (frame == nullptr) return;
  if (r != nullptr)
    frame->invalidate(VSTGUI::CRect(r->left, r->top, r->right, r->bottom));
  else
    frame->invalid();
  frame->idle();
}

void AEffGUIEditor::beginEdit(std::int32_t index) {
  // The cast gives null for a null effect or one that is no AudioEffectX, and the gesture is then
  // dropped.
  if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->beginEdit(index);
}

void AEffGUIEditor::endEdit(std::int32_t index) {
  if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->endEdit(index);
}
