#pragma once
// The one place the plug-in library says which effect its instances hold. The adapter drives the effect
// only through its virtual interface, so the module names the concrete effect here and nowhere else.
#include <memory>

#include "core/PlugBaseJSON.h"
#include "platform/vst/EffectRecord.h"

using EffectFactory = std::unique_ptr<PlugBaseJSON> (*)(HostCallback host);

// A new, fully constructed effect that calls back through host.
std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host);
