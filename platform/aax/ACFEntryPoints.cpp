// Kept in a file of its own: this object refers to the plug-in's GetEffectDescriptions, so only plug-in
// libraries may pull it into their link.
#include "platform/aax/ACFEntryPoints.h"

#include <memory>
#include <mutex>

#define ACF_EXPORT __attribute__((visibility("default")))

namespace {

// The lock guards both pointers. hostServices holds one counted reference while set, and
// collection stays null until a description succeeds.
struct Library {
  std::mutex lock;  // hosts may register from any thread; registration is never on the audio thread
  IACFUnknown* hostServices = nullptr;
  std::unique_ptr<AAX_CCollection> collection;
};

// Built on the first call, which C++ makes thread-safe, so an entry point never depends on the
// order of static initialisation.
Library& library() {
  static Library instance;
  return instance;
}

// Describes on first use; the lock must be held.
const AAX_SCollectionDescription* described(Library& lib, AAX_Result* result) {
  *result = AAX_SUCCESS;
  if (lib.collection) return &lib.collection->description();
  auto collection = std::make_unique<AAX_CCollection>();
  *result = GetEffectDescriptions(collection.get());
  // A failed collection dies with the local pointer and lib.collection stays null, so the next
  // call that needs the description runs GetEffectDescriptions again.
  if (*result != AAX_SUCCESS) return nullptr;
  lib.collection = std::move(collection);
  return &lib.collection->description();
}

}  // namespace

extern "C" {

ACF_EXPORT AAX_Result ACFStartup(IACFUnknown* host) {
  Library& lib = library();
  std::lock_guard guard(lib.lock);
  // Repeating the same host takes no second reference, because shutdown gives back just one.
  if (host == lib.hostServices) return AAX_SUCCESS;
  // The new reference is taken before the old one is dropped, so hostServices never names an
  // object this library holds no reference to.
  if (host) host->AddRef();
  if (lib.hostServices) lib.hostServices->Release();
  lib.hostServices = host;
  return AAX_SUCCESS;
}

ACF_EXPORT AAX_Result ACFRegisterPlugin(IACFUnknown*, const AAX_SCollectionDescription** description) {
  if (!description) return AAX_ERROR_NULL_ARGUMENT;
  Library& lib = library();
  std::lock_guard guard(lib.lock);
  AAX_Result result = AAX_SUCCESS;
  *description = described(lib, &result);
  return result;
}

ACF_EXPORT AAX_Result ACFRegisterComponent(IACFUnknown*, uint32_t index,
                                           const AAX_SEffectDescription** effect) {
  if (!effect) return AAX_ERROR_NULL_ARGUMENT;
  *effect = nullptr;
  Library& lib = library();
  std::lock_guard guard(lib.lock);
  AAX_Result result = AAX_SUCCESS;
  const AAX_SCollectionDescription* collection = described(lib, &result);
  if (!collection) return result;
  if (index >= collection->effects.size()) return AAX_ERROR_MISSING_OBJECT;
  *effect = &collection->effects[index];
  return AAX_SUCCESS;
}

ACF_EXPORT AAX_Result ACFGetClassFactory(IACFUnknown*, const char* effectID, AAX_CProcPtrID procID,
                                         const AAX_SProcEntry** factory) {
  if (!effectID || !factory) return AAX_ERROR_NULL_ARGUMENT;
  *factory = nullptr;
  Library& lib = library();
  std::lock_guard guard(lib.lock);
  AAX_Result result = AAX_SUCCESS;
  const AAX_SCollectionDescription* collection = described(lib, &result);
  if (!collection) return result;
  // The entry lies inside lib.collection. It outlives the lock because a finished collection is
  // not replaced, only dropped by ACFShutdown.
  const AAX_SEffectDescription* effect = collection->effect(effectID);
  *factory = effect ? effect->proc(procID) : nullptr;
  return *factory ? AAX_SUCCESS : AAX_ERROR_MISSING_OBJECT;
}

// Touches nothing in Library, so it takes no lock.
ACF_EXPORT AAX_Result ACFCanUnloadNow(IACFUnknown*) {
  return CACFUnknown::LiveObjectCount() == 0 ? AAX_SUCCESS : ACF_OBJECTS_ALIVE;
}

ACF_EXPORT AAX_Result ACFShutdown(IACFUnknown*) {
  Library& lib = library();
  std::lock_guard guard(lib.lock);
  // Ends the life of the description, effect and procedure pointers handed out so far. A later
  // ACFRegisterPlugin would describe afresh.
  lib.collection.reset();
  if (lib.hostServices) lib.hostServices->Release();
  lib.hostServices = nullptr;
  return AAX_SUCCESS;
}

ACF_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version) {
  if (!version) return AAX_ERROR_NULL_ARGUMENT;
  *version = AAX_InterfaceVersion;
  return AAX_SUCCESS;
}
}
