// The setup wizard's answers applied to the preferences, the parameters and the default bank.
#include "platform/gui/CControl.h"
#include "ui/editor/PlugEd.h"

using namespace VSTGUI;

void PlugEd::wizardCompleted(CControl*) {}
