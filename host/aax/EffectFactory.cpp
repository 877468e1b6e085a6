#include "host/aax/EffectFactory.h"

#include "core/Plug.h"

std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host) {
  return std::make_unique<Plug>(host);
}
