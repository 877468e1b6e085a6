/*
 * Checks, creates, reads and replaces files through POSIX calls, with std::filesystem building
 * paths and folders. An empty path is refused before the disk is touched, and a failed system call
 * comes back as false. A read measures the opened file and fills a buffer of that size; a write
 * completes a temporary file beside the target and renames it into place. A small owner closes the
 * descriptor on early returns and gives it up where the result of close matters.
 */
#include "platform/win/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked: of 100 it may take 60, and the next pass sends the
    // other 40.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Closes the descriptor it was given unless released.
struct FileDescriptor {
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int release() {
    int d = fd;
    fd = -1;
    return d;
  }
  int fd;
};

}  // namespace

bool createDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // The result is not used, because it is false for a folder that already exists; the check below
  // decides.
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool fileExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool directoryExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool readWholeFile(const std::string& path, std::size_t maximumSize, std::vector<char>& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return false;
  struct stat info {};
  // fstat asks the open descriptor, so the file measured is the file read even if the path is
  // replaced meanwhile.
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (static_cast<unsigned long long>(info.st_size) > maximumSize) return false;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes.clear();
      return false;
    }
    if (got == 0) break;  // the file shrank while it was read: what was read is all there is
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return true;
}

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
  if (path.empty() || (!data && size > 0)) return false;
  const fs::path target(path);
  if (target.filename().empty()) return false;
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  if (target.parent_path().empty()) pattern = "." + target.filename().string() + ".XXXXXX";
  FileDescriptor file(::mkstemp(pattern.data()));
  if (file.fd < 0) return false;
  // mkstemp makes the file private; a saved bank or preset is an ordinary document of the user's.
  bool ok = ::fchmod(file.fd, 0644) == 0;
  ok = ok && writeAll(file.fd, static_cast<const char*>(data), size);
  ok = ok && ::fsync(file.fd) == 0;
  // release() keeps the destructor from closing the same number again, and ok stands last so that
  // close runs even after a failed step.
  ok = ::close(file.release()) == 0 && ok;
  ok = ok && ::rename(pattern.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}
