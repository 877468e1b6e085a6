#include "host/aax/EffectFactory.h"

#include "core/Plug.h"
#include "ui/editor/InterimEditor.h"

std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host) {
  // The effect asks for its editor while it is being constructed.
  registerInterimEditor();
  return std::make_unique<Plug>(host);
}
