// The setup wizard's finish: its answers are taken only from the wizard itself.
#include "platform/gui/CControl.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/SetupWizard.h"

using namespace VSTGUI;

void PlugEd::wizardCompleted(CControl* control) {
  if (const auto* wizard = dynamic_cast<const SetupWizard*>(control)) applyWizardAnswers(*wizard);
}
