#pragma once
// A plug-in library loaded into this process: its entry points, and its description as it gave it.
#include <memory>
#include <string>

#include "platform/aax/AAX_Descriptions.h"
#include "platform/aax/ACFEntryPoints.h"
#include "platform/aax/host/AAXHostServices.h"

namespace aaxhost {

class Library {
 public:
  // Loads the library, checks its interface version, starts it and reads its description. Null, with the
  // reason in *error, when any of that fails.
  static std::shared_ptr<Library> load(const std::string& path, std::string* error);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::string& path() const { return path_; }
  uint64_t interfaceVersion() const { return version_; }
  // The description, copied from the library when it was loaded.
  const AAX_SCollectionDescription& description() const { return description_; }
  const AAX_SEffectDescription* effect(const std::string& effectID) const {
    return description_.effect(effectID);
  }
  // The effect's procedure asked through the library's class factory entry; null when it has none.
  const AAX_SProcEntry* classFactory(const std::string& effectID, AAX_CProcPtrID procID) const;
  // ACFCanUnloadNow: true once no object of the library is alive.
  bool canUnloadNow() const;
  // Any other symbol the library exports (such as a host extension), or null.
  void* symbol(const char* name) const;

 private:
  Library() = default;

  std::string path_;
  void* handle_ = nullptr;
  uint64_t version_ = 0;
  UnknownPtr<HostServices> services_;
  ACFStartupProc startup_ = nullptr;
  ACFShutdownProc shutdown_ = nullptr;
  ACFRegisterPluginProc registerPlugin_ = nullptr;
  ACFRegisterComponentProc registerComponent_ = nullptr;
  ACFGetClassFactoryProc getClassFactory_ = nullptr;
  ACFCanUnloadNowProc canUnloadNow_ = nullptr;
  ACFGetSDKVersionProc getSDKVersion_ = nullptr;
  bool started_ = false;
  AAX_SCollectionDescription description_;
};

}  // namespace aaxhost
