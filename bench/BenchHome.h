#pragma once
// The effect reads and writes its settings and default bank folder under the user's folders; a benchmark
// run keeps them in a folder of its own, made when the program starts and removed at its end.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

struct TempHome {
  TempHome() {
    char pattern[] = "/tmp/halvorstine-bench-XXXXXX";
    if (const char* made = mkdtemp(pattern)) path = made;
    setenv("HOME", path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
  }
  ~TempHome() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace bench
