#pragma once
// Shared helpers for the test programs.
#include <filesystem>
#include <string>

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

}  // namespace testsupport
