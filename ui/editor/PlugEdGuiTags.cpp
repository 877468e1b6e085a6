// The editor actions of the GUI tags.
#include "core/TagEnumeration.h"
#include "platform/gui/CControl.h"
#include "ui/editor/PlugEd.h"

using namespace VSTGUI;

bool PlugEd::guiTagAction(CControl* control, int32_t tag, float value) {
  switch (tag) {
    case kGUIPresetMenu:
    case kGUIPresetPrev:
    case kGUIPresetNext:
    case kGUIPresetName:
    case kGUISave:
    case kGUILoad:
    case kGUISavePreset:
    case kGUILoadPreset:
      return presetAction(control, tag, value);
    case kGUIAbout:
      openAboutPage();
      return true;
    case kGUIWizardCompleted:
      wizardCompleted(control);
      return true;
    default:
      return false;
  }
}
