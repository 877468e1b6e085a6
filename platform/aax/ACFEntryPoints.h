#pragma once
// The entry points a plug-in library exports with C linkage, and the description procedure the plug-in
// itself provides. A plug-in library gets the entry points by linking halvorstine_platform_aax through
// halvorstine_aax_plugin() (cmake/Halvorstine.cmake), which keeps them in the link and exports only them.
//
// Order of use by a host: ACFGetSDKVersion (refuse another major version), ACFStartup, ACFRegisterPlugin
// (the whole description), ACFRegisterComponent per effect, ACFGetClassFactory for an effect's
// procedures; at the end ACFCanUnloadNow (0 once every object is gone) and ACFShutdown.
#include <cstdint>

#include "platform/aax/AAX_Descriptions.h"
#include "platform/aax/AAX_Unknown.h"

// What the plug-in describes; its result is ACFRegisterPlugin's. Defined by the plug-in (with this header
// included, so that it has C linkage and the link can ask for it by name wherever it is defined).
extern "C" AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

// Version of these interfaces: major in the upper 32 bits.
constexpr uint64_t AAX_InterfaceVersion = uint64_t(1) << 32;
constexpr uint32_t AAX_InterfaceMajor(uint64_t version) { return static_cast<uint32_t>(version >> 32); }

// ACFCanUnloadNow's answer while objects of the library are alive.
constexpr AAX_Result ACF_OBJECTS_ALIVE = 1;

extern "C" {
// Keeps the host's services object (a reference is held until ACFShutdown; null is allowed).
AAX_Result ACFStartup(IACFUnknown* host);
// Describes the library's effects once and hands out the description, valid until ACFShutdown. A failing
// description answers its result and leaves *description null.
AAX_Result ACFRegisterPlugin(IACFUnknown* host, const AAX_SCollectionDescription** description);
// Effect number index of the description; out of range: -20004.
AAX_Result ACFRegisterComponent(IACFUnknown* host, uint32_t index, const AAX_SEffectDescription** effect);
// The procedure procID of the effect effectID; unknown effect or procedure: -20004.
AAX_Result ACFGetClassFactory(IACFUnknown* host, const char* effectID, AAX_CProcPtrID procID,
                              const AAX_SProcEntry** factory);
// 0 when no object of the library is alive, else ACF_OBJECTS_ALIVE.
AAX_Result ACFCanUnloadNow(IACFUnknown* host);
// Forgets the description and releases the host's services object.
AAX_Result ACFShutdown(IACFUnknown* host);
AAX_Result ACFGetSDKVersion(uint64_t* version);
}

// The entry points' types, for hosts that look them up by name.
using ACFStartupProc = AAX_Result (*)(IACFUnknown*);
using ACFRegisterPluginProc = AAX_Result (*)(IACFUnknown*, const AAX_SCollectionDescription**);
using ACFRegisterComponentProc = AAX_Result (*)(IACFUnknown*, uint32_t, const AAX_SEffectDescription**);
using ACFGetClassFactoryProc = AAX_Result (*)(IACFUnknown*, const char*, AAX_CProcPtrID,
                                              const AAX_SProcEntry**);
using ACFCanUnloadNowProc = AAX_Result (*)(IACFUnknown*);
using ACFShutdownProc = AAX_Result (*)(IACFUnknown*);
using ACFGetSDKVersionProc = AAX_Result (*)(uint64_t*);
