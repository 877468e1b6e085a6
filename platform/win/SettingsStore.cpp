/*
 * Maps backslash-separated key paths to folders, and string values to files in them. open and
 * create both resolve the path through folderOf, which builds on root, and then fill in the key's
 * folder, access and open flag; query and setString refuse a key that is not open, and setString
 * also one without full access. Both ways of opening first close the key, so a failed call leaves
 * it closed and not on its earlier folder. A value is replaced by renaming a finished temporary
 * file over it.
 */
#include "platform/win/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One part of a key path or a value name becomes one file-system name: it must stay inside its folder.
// A leading dot is kept for the store's own temporary files.
bool isSafeName(std::string_view name) {
  // Refusing a leading dot also refuses "." and "..", which would resolve to the folder itself or
  // its parent.
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos;
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it knows no limit; a buffer of 16384 bytes is used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

fs::path SettingsKey::root() {
  // Relative values are ignored, as the base-directory convention asks.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
  std::string home = homeFolder();
  if (home.empty()) return {};
  return fs::path(home) / ".config";
}

fs::path SettingsKey::folderOf(const char* keyPath) {
  if (!keyPath) return {};
  fs::path root = SettingsKey::root();
  if (root.empty()) return {};
  std::string_view rest(keyPath);
  bool first = true;
  fs::path folder = root;
  // "SOFTWARE\A\B" adds nothing on the first pass, then gives root/A and root/A/B. A doubled or
  // trailing backslash makes an empty part, which isSafeName refuses.
  for (;;) {
    std::size_t cut = rest.find('\\');
    std::string_view part = rest.substr(0, cut);
    // The size is tested first because the part is not ended by a NUL, and because "SOFTWARES"
    // would otherwise match on its first eight letters.
    if (first && part.size() == 8 && strncasecmp(part.data(), "SOFTWARE", 8) == 0) {
      // The software branch of the user's hive is the store itself.
    } else if (isSafeName(part)) {
      folder /= std::string(part);
    } else {
      return {};
    }
    first = false;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  // "SOFTWARE" alone ends at the root, which is not a key, so it is answered like a refused path.
  return folder == root ? fs::path() : folder;
}

SettingsResult SettingsKey::open(const char* keyPath, Access access, SettingsKey& key) {
  key.close();
  fs::path folder = folderOf(keyPath);
  if (folder.empty()) return SettingsResult::failed;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return SettingsResult::notFound;
  key.folder_ = std::move(folder);
  key.access_ = access;
  key.open_ = true;
  return SettingsResult::ok;
}

SettingsResult SettingsKey::create(const char* keyPath, SettingsKey& key) {
  key.close();
  fs::path folder = folderOf(keyPath);
  if (folder.empty()) return SettingsResult::failed;
  std::error_code error;
  fs::create_directories(folder, error);
  // Success is judged by the folder being there, which also covers one that existed before the
  // call.
  if (!fs::is_directory(folder, error)) return SettingsResult::failed;
  key.folder_ = std::move(folder);
  key.access_ = Access::full;
  key.open_ = true;
  return SettingsResult::ok;
}

SettingsResult SettingsKey::query(const char* valueName, void* buffer, std::size_t* size) const {
  if (!open_ || !valueName || !size || !isSafeName(valueName)) return SettingsResult::failed;
  int fd = ::open((folder_ / valueName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? SettingsResult::notFound : SettingsResult::failed;
  SettingsResult result = SettingsResult::ok;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result = SettingsResult::failed;
  } else {
    // One more than the file, for the NUL: a file of 5 bytes needs 6, the loop below reads at most
    // 5, and the NUL lands at index 5.
    std::size_t needed = static_cast<std::size_t>(info.st_size) + 1;
    if (!buffer) {
      *size = needed;
    } else if (*size < needed) {
      *size = needed;
      result = SettingsResult::moreData;
    } else {
      char* out = static_cast<char*>(buffer);
      std::size_t got = 0;
      while (got < needed - 1) {
        ssize_t n = ::read(fd, out + got, needed - 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shortened meanwhile: what was read is the value
        got += static_cast<std::size_t>(n);
      }
      out[got] = '\0';
      *size = got + 1;
    }
  }
  ::close(fd);
  return result;
}

SettingsResult SettingsKey::setString(const char* valueName, const char* text) const {
  if (!open_ || access_ != Access::full || !valueName || !text || !isSafeName(valueName))
    return SettingsResult::failed;
  std::error_code error;
  // The folder may have been removed since the key was opened; it is made again so that the
  // temporary file has a place.
  fs::create_directories(folder_, error);
  std::string temporary = (folder_ / ("." + std::string(valueName) + ".XXXXXX")).string();
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return SettingsResult::failed;
  // Flushing before the rename keeps the value's name from being given to text that has not
  // reached the disk.
  bool written = writeAll(fd, text, std::strlen(text)) && fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || std::rename(temporary.c_str(), (folder_ / valueName).c_str()) != 0) {
    ::unlink(temporary.c_str());
    return SettingsResult::failed;
  }
  return SettingsResult::ok;
}

void SettingsKey::close() {
  folder_.clear();
  open_ = false;
}
