#pragma once
// Shared helpers for the test programs.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The public test suites beside the project; empty when the folder is absent.
std::filesystem::path testDataDir(const std::string& sub = "");

// A fresh folder that is removed again at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh temporary folder for the scope and restores
// them afterwards, so a test never touches the real settings or preset folder.
class ScopedTempHome {
 public:
  ScopedTempHome();
  ~ScopedTempHome();
  ScopedTempHome(const ScopedTempHome&) = delete;
  ScopedTempHome& operator=(const ScopedTempHome&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path configHome() const { return dir_.path() / "config"; }
  std::filesystem::path dataHome() const { return dir_.path() / "data"; }

 private:
  TempDir dir_;
  std::string saved_[3];
  bool had_[3] = {false, false, false};
};

// What a program run said and answered.
struct ProgramOutcome {
  int code = -1;  // the exit code; -1 when it did not exit normally
  std::string out, err;
};

// Runs program with the words (each passed as one argument) and nothing on its input, capturing its
// output through files in dir. env: "NAME=value ..." or "-u NAME" words for env(1) before the program.
ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& words,
                          const std::filesystem::path& dir, const std::string& env = "");

// The whole file as bytes (empty when it cannot be read).
std::string readFile(const std::filesystem::path& path);

// For the scope, writes that would make a file longer than `bytes` fail (as on a full disk, for root
// too: RLIMIT_FSIZE with SIGXFSZ ignored); both are restored afterwards.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(unsigned long bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool active() const { return active_; }

 private:
  unsigned long savedCurrent_ = 0;
  void (*savedHandler_)(int) = nullptr;
  bool signalSet_ = false;
  bool active_ = false;
};

}  // namespace testsupport
