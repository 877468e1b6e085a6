// The setup window's editor actions.
#include "core/TagEnumeration.h"
#include "platform/gui/CFrame.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/SetupWindow.h"

void PlugEd::openAboutPage() {
  SetupWindow* list = nullptr;
  for (int32_t i = findControl(kGUISetupPage, -1); i >= 0 && list == nullptr; i = findControl(kGUISetupPage, i))
    list = dynamic_cast<SetupWindow*>(getControl(i));
  if (list == nullptr) return;
  list->selectPage(-1);
  // The pages beside the list share its tag: they follow the row through the cache, as after a click.
  setParameter(kGUISetupPage, list->getValue());
  setupOpen = true;
  setParameter(kGUISetup, 1.0f);
  layoutEditor();
  if (getFrame() != nullptr) getFrame()->invalid();
}
