#include "core/DefaultBank.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/PlugBaseJSON.h"
#include "platform/vst/AudioEffectX.h"
#include "platform/win/Files.h"

namespace {

std::string dataHome() {
  // Relative values are ignored, as the base-directory convention asks.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      home = found->pw_dir;
  }
  if (home.empty()) return {};
  return home + "/.local/share";
}

}  // namespace

std::string defaultProductFolder(const char* vendor, const char* product) {
  std::string base = dataHome();
  if (base.empty()) return {};
  return base + "/" + (vendor ? vendor : "") + "/" + (product ? product : "");
}

std::string productFolder(const char* vendor, const char* product) {
  char path[kProductPathSize] = {};
  std::size_t stored = 0;
  // Only an absolute path names a folder: anything else would be taken from the host's working folder.
  // A NUL inside would cut the text short to some other folder. Either way the value counts as unset.
  if (globalSettings().readValue("Path", path, sizeof path, &stored) && path[0] == '/' &&
      std::memchr(path, '\0', stored - 1) == nullptr)
    return std::string(path, stored - 1);
  return defaultProductFolder(vendor, product);
}

bool folderOfPath(const std::string& path, std::string& folder) {
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return false;
  folder = path.substr(0, cut);
  return true;
}

void GlobalSettings::loadDefaultBank(AudioEffectX& effect, const char* defaultBankName,
                                     const char* factoryBankName, std::string& path) {
  char product[kHostStringSize] = {};
  char vendor[kHostStringSize] = {};
  effect.getProductString(product);
  effect.getVendorString(vendor);
  const std::string folder = productFolder(vendor, product);
  if (folder.empty()) {
    path.clear();
    return;
  }
  path = folder + "/" + defaultBankName;
  std::vector<char> bytes;
  if (!readWholeFile(path, kMaxBankFileSize, bytes) &&
      !readWholeFile(folder + "/" + factoryBankName, kMaxBankFileSize, bytes))
    return;
  // A file that is no state leaves the instance as it was built.
  if (!bytes.empty()) effect.setChunk(bytes.data(), static_cast<std::int32_t>(bytes.size()), false);
}

void PlugBaseJSON::loadDefaultBank() {
  std::string path;
  globalSettings().loadDefaultBank(*this, kDefaultBankFileName, kFactoryBankFileName, path);
  std::lock_guard<std::recursive_mutex> guard(effectLock());
  defaultBankPath_ = path;
}

std::string PlugBaseJSON::getDefaultBankPath() {
  std::lock_guard<std::recursive_mutex> guard(effectLock());
  return defaultBankPath_;
}

bool PlugBaseJSON::defaultBankExists() {
  const std::string path = getDefaultBankPath();
  // Whether it can be opened for reading, as the loader would.
  return !path.empty() && ::access(path.c_str(), R_OK) == 0 && !directoryExists(path);
}

bool PlugBaseJSON::ensureDefaultBankFolder() {
  std::string folder;
  if (!folderOfPath(getDefaultBankPath(), folder)) return true;
  if (folder.empty()) return false;  // the root folder
  if (directoryExists(folder)) return false;
  return !createDirectory(folder);
}

bool PlugBaseJSON::ensureDefaultBankFile() {
  if (defaultBankExists()) return true;
  if (ensureDefaultBankFolder()) return false;
  std::vector<char> chunk;
  if (!buildChunk(false, chunk)) return false;
  return writeFileAtomically(getDefaultBankPath(), chunk.data(), chunk.size());
}
