// Control dispatch: what a control's edit means for the effect.
#include "core/Plug.h"
#include "platform/gui/CControl.h"
#include "ui/editor/PlugEd.h"

using namespace VSTGUI;

void PlugEd::valueChanged(CControl* control) {
  if (control == nullptr) return;
  if (guiTagAction(control, control->getTag(), control->getValue())) return;
  VGEditor::valueChanged(control);
}

float PlugEd::getParameterDefault(int32_t index) { return plug().getParameterDefault(index); }
