// halvorstine-factory-bank OUT.hvp: writes the factory bank.
// halvorstine-factory-bank --product-folder: prints the folder the effect takes its banks from (the
// settings store's "Path", else the per-user default), for installing the bank there.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FactoryBank.h"
#include "core/DefaultBank.h"
#include "core/Plug.h"
#include "platform/win/Files.h"

namespace fs = std::filesystem;

namespace {

// The effect reads its settings and its default bank from the user's folders when it is constructed;
// the bank must come out the same on every machine, so it is authored under a home of its own.
class FreshHome {
 public:
  FreshHome() {
    std::error_code ignored;
    std::string base = fs::temp_directory_path(ignored).string();
    if (base.empty()) base = "/tmp";
    std::string pattern = base + "/halvorstine-factory-bank-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return;
    path_ = name.data();
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
  }
  ~FreshHome() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  FreshHome(const FreshHome&) = delete;
  FreshHome& operator=(const FreshHome&) = delete;
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

int usage() {
  std::fprintf(stderr,
               "usage: halvorstine-factory-bank OUT.hvp\n       halvorstine-factory-bank --product-folder\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !argv[1][0]) return usage();
  if (std::strcmp(argv[1], "--product-folder") == 0) {
    const std::string folder = productFolder(kVendorName, kProductName);
    if (folder.empty()) {
      std::fprintf(stderr,
                   "halvorstine-factory-bank: no product folder (neither \"Path\" nor a home folder)\n");
      return 1;
    }
    std::printf("%s\n", folder.c_str());
    return 0;
  }
  if (argv[1][0] == '-') return usage();
  const std::string out = argv[1];

  std::vector<char> bank;
  std::string error;
  {
    FreshHome home;
    if (!home.ok()) {
      std::fprintf(stderr, "halvorstine-factory-bank: no temporary folder for the effect's home\n");
      return 1;
    }
    if (!factorybank::buildFactoryBank(bank, error)) {
      std::fprintf(stderr, "halvorstine-factory-bank: %s\n", error.c_str());
      return 1;
    }
  }
  std::error_code ignored;
  const fs::path parent = fs::path(out).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ignored);
  if (!writeFileAtomically(out, bank.data(), bank.size())) {
    std::fprintf(stderr, "halvorstine-factory-bank: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
