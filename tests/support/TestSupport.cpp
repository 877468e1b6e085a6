#include "TestSupport.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {
namespace {
const char* const kHomeVariables[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
}

std::filesystem::path testDataDir(const std::string& sub) {
  std::filesystem::path dir = std::filesystem::path(HALVORSTINE_TESTDATA_DIR) / sub;
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

TempDir::TempDir() {
  std::filesystem::path base;
  if (const char* env = std::getenv("HALVORSTINE_TEST_TMP")) base = env;
  else base = std::filesystem::temp_directory_path();
  std::filesystem::create_directories(base);
  std::string pattern = (base / "hv-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedTempHome::ScopedTempHome() {
  for (int i = 0; i < 3; ++i) {
    if (const char* old = std::getenv(kHomeVariables[i])) {
      had_[i] = true;
      saved_[i] = old;
    }
  }
  std::filesystem::create_directories(configHome());
  std::filesystem::create_directories(dataHome());
  setenv("HOME", path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
}

ScopedTempHome::~ScopedTempHome() {
  for (int i = 0; i < 3; ++i) {
    if (had_[i]) setenv(kHomeVariables[i], saved_[i].c_str(), 1);
    else unsetenv(kHomeVariables[i]);
  }
}

}  // namespace testsupport
