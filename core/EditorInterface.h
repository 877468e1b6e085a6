#pragma once
// How the effect reaches its editor without knowing it. The editor library registers one factory for the
// process; the effect asks it for an editor at construction and owns what it gets (AudioEffect::setEditor).
// Without a factory, or when the factory makes none, the effect runs with no editor: every call below is
// then skipped, and the UI preferences read as 0.
//
// Besides the kit editor's own operations (setParameter, onWheel, ...) the effect needs a few of its own;
// an editor offers them by also deriving from PlugEditorHooks.
#include <cstdint>
#include <memory>

#include "platform/vst/AEffEditor.h"

class Plug;
struct JSONValue;

class PlugEditorHooks {
 public:
  virtual ~PlugEditorHooks() = default;
  // The global settings were applied again; the editor rereads what it shows of them.
  virtual void globalPrefsChanged() = 0;
  // The choice index of a UI preference by section and name; 0 for one the editor does not have.
  virtual int getUIPreference(const char* section, const char* name) = 0;
  // There is no default bank yet: the first opening of the editor starts the setup wizard.
  virtual void openWizardAtFirstOpening() = 0;
  // A program was loaded and made current.
  virtual void programChanged(std::int32_t program) = 0;
  // The editor's own part of a state ("settings", "uiprefs"): added to a state being saved, read back from
  // one being loaded. Whenever what writeState would add changes, the editor calls the effect's
  // noteStateChange, so a host's next fetch of the state holds it.
  virtual void writeState(JSONValue* root, bool isPreset) = 0;
  virtual void readState(const JSONValue* root, bool isPreset) = 0;
};

// Makes the editor of an effect that is being constructed (its members exist, its settings are not yet
// applied); null for none.
using PlugEditorFactory = std::unique_ptr<AEffEditor> (*)(Plug& effect);

// Replaces the process's factory; null removes it. Effects constructed afterwards use the new one.
void registerPlugEditorFactory(PlugEditorFactory factory);
PlugEditorFactory plugEditorFactory();
