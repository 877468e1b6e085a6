#include "host/aax/EffectFactory.h"

#include "core/Plug.h"
#include "ui/editor/PlugEd.h"

std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host) {
  // The effect asks for its editor while it is being constructed.
  registerPlugEditorFactory(&makePlugEditor);
  return std::make_unique<Plug>(host);
}
