/*
 * Loads a plug-in library, takes it through its start-up sequence and undoes that when the last
 * owner lets go. load() resolves the entry points, checks the interface version, starts the
 * library with a services object and then reads its description. Each failure simply returns,
 * because the destructor looks at handle_ and started_ to see how far loading got. Instances share
 * ownership of the Library, so the code they call stays loaded while they exist.
 */
#include "platform/aax/host/AAXHostLibrary.h"

#include <dlfcn.h>

namespace aaxhost {

namespace {

// Proc is deduced from the member that receives the address, so each name must be paired with the
// member of the matching signature.
template <typename Proc>
bool find(void* handle, const char* name, Proc* proc, std::string* error) {
  *proc = reinterpret_cast<Proc>(dlsym(handle, name));
  if (!*proc && error) *error = std::string("the library does not export ") + name;
  return *proc != nullptr;
}

std::string resultText(const char* what, AAX_Result result) {
  return std::string(what) + " answered " + std::to_string(result);
}

}  // namespace

std::shared_ptr<Library> Library::load(const std::string& path, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::shared_ptr<Library> lib(new Library);
  lib->path_ = path;
  // Local binding: two plug-in libraries never resolve each other's symbols.
  lib->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib->handle_) {
    const char* why = dlerror();
    *error = "cannot load " + path + ": " + (why ? why : "unknown reason");
    return nullptr;
  }
  void* h = lib->handle_;
  // The chain stops at the first missing name, so *error names that one.
  if (!find(h, "ACFGetSDKVersion", &lib->getSDKVersion_, error) ||
      !find(h, "ACFStartup", &lib->startup_, error) || !find(h, "ACFShutdown", &lib->shutdown_, error) ||
      !find(h, "ACFRegisterPlugin", &lib->registerPlugin_, error) ||
      !find(h, "ACFRegisterComponent", &lib->registerComponent_, error) ||
      !find(h, "ACFGetClassFactory", &lib->getClassFactory_, error) ||
      !find(h, "ACFCanUnloadNow", &lib->canUnloadNow_, error))
    return nullptr;

  // Asked before anything else is called, since the other signatures can be relied on only within
  // the same major version.
  AAX_Result result = lib->getSDKVersion_(&lib->version_);
  if (result != AAX_SUCCESS) {
    *error = resultText("ACFGetSDKVersion", result);
    return nullptr;
  }
  if (AAX_InterfaceMajor(lib->version_) != AAX_InterfaceMajor(AAX_InterfaceVersion)) {
    *error = "the library speaks interface version " + std::to_string(AAX_InterfaceMajor(lib->version_)) +
             ", this host " + std::to_string(AAX_InterfaceMajor(AAX_InterfaceVersion));
    return nullptr;
  }

  lib->services_ = UnknownPtr<HostServices>::adopt(new HostServices);
  result = lib->startup_(lib->services_.get());
  if (result != AAX_SUCCESS) {
    *error = resultText("ACFStartup", result);
    return nullptr;
  }
  // Set only on success, so the destructor calls ACFShutdown just for a library that did start.
  lib->started_ = true;

  const AAX_SCollectionDescription* description = nullptr;
  result = lib->registerPlugin_(lib->services_.get(), &description);
  if (result != AAX_SUCCESS || !description) {
    *error = resultText("ACFRegisterPlugin", result);
    return nullptr;
  }
  // A copy of the host's own, which does not depend on the library's pointer staying valid.
  lib->description_ = *description;
  // Each effect as its own component, as a host registers them one by one.
  for (uint32_t i = 0; i < lib->description_.effects.size(); ++i) {
    const AAX_SEffectDescription* effect = nullptr;
    result = lib->registerComponent_(lib->services_.get(), i, &effect);
    // The component at index i must carry the same ID as entry i of the whole description.
    if (result != AAX_SUCCESS || !effect || effect->effectID != lib->description_.effects[i].effectID) {
      *error = resultText("ACFRegisterComponent", result);
      return nullptr;
    }
  }
  return lib;
}

// Shutdown comes first, while the services object it may release still exists. The host's own
// reference goes next, so the unload question is asked with null. If loading stopped before
// canUnloadNow_ was found, the handle is closed without asking.
Library::~Library() {
  if (!handle_) return;
  if (started_) shutdown_(services_.get());
  services_.reset();
  // A library with live objects stays mapped: their code would vanish under them.
  if (!canUnloadNow_ || canUnloadNow_(nullptr) == AAX_SUCCESS) dlclose(handle_);
}

// The entry belongs to the library and stays valid until its shutdown; callers do not free it.
const AAX_SProcEntry* Library::classFactory(const std::string& effectID, AAX_CProcPtrID procID) const {
  const AAX_SProcEntry* entry = nullptr;
  if (getClassFactory_(services_.get(), effectID.c_str(), procID, &entry) != AAX_SUCCESS) return nullptr;
  return entry;
}

bool Library::canUnloadNow() const { return canUnloadNow_(services_.get()) == AAX_SUCCESS; }

void* Library::symbol(const char* name) const { return name ? dlsym(handle_, name) : nullptr; }

}  // namespace aaxhost
