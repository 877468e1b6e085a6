// The first run in a real window: the command-line host's editor, in an empty home under a private X
// server, opens on the setup wizard; xdotool clicks an answer and "Next" on each page and "Finish" as a
// user would; afterwards the default bank file exists and the window takes the editor's own size. With
// $HALVORSTINE_TEST_TMP set, a copy of the bank is kept for the Python check beside this test
// (wizard_bank_python.py), which reads it with Python's zlib and json.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/KitHarness.h"
#include "support/TestSupport.h"
#include "ui/editor/SetupWizard.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProgram;

constexpr const char* kXdotool = "/usr/bin/xdotool";
constexpr int W = 632, H = 428;

// The answers clicked: Graph and Textboxes; mixing with quality; Mid/Side; Small; pick models; extensive
// metering. The Python check expects what these make of the preferences.
constexpr int kAnswers[SetupWizard::kPageCount] = {2, 1, 1, 1, 1, 2};

fs::path findBank(const fs::path& dataHome) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(dataHome, error), end; !error && it != end; it.increment(error))
    if (it->path().filename() == "Default Bank.hvp") return it->path();
  return {};
}

TEST(SetupWizardWindow, AFirstRunIsClickedThroughInARealWindow) {
  if (!testsupport::PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  if (!fs::exists(kXdotool)) GTEST_SKIP() << "xdotool is not installed (make deps)";
  testsupport::PrivateXServer server("1600x1200x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  testsupport::TempDir home;
  const fs::path dataHome = home.path() / "data";
  const std::string env = "HOME=" + home.path().string() +
                          " XDG_CONFIG_HOME=" + (home.path() / "config").string() +
                          " XDG_DATA_HOME=" + dataHome.string() + " DISPLAY=" + server.display();

  const std::string command = "env " + env +
                              " HALVORSTINE_PLUGIN='" HALVORSTINE_PLUGIN_PATH "' '" HALVORSTINE_HOST_PROGRAM
                              "' editor --window --frames 6000 2>&1";
  FILE* host = popen(command.c_str(), "r");
  ASSERT_NE(host, nullptr);
  char line[256] = {};
  unsigned long window = 0;
  while (window == 0 && std::fgets(line, sizeof line, host) != nullptr)
    std::sscanf(line, "editor window 0x%lx", &window);
  ASSERT_NE(window, 0u) << "the command names its window";
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  const std::string xenv = "DISPLAY=" + server.display();
  auto xdotool = [&](std::vector<std::string> words) {
    return runProgram(kXdotool, words, home.path(), xenv);
  };
  // The window's "WxH" as the server has it.
  auto geometry = [&]() {
    const auto r = xdotool({"getwindowgeometry", id});
    const std::size_t at = r.out.find("Geometry: ");
    return at == std::string::npos ? std::string() : r.out.substr(at + 10, r.out.find('\n', at) - at - 10);
  };
  auto waitFor = [](const std::function<bool()>& done) {
    for (int tries = 0; tries < 400; ++tries) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  EXPECT_TRUE(waitFor([&] { return geometry() == std::to_string(W) + "x" + std::to_string(H); }))
      << "the wizard's size: " << geometry();
  EXPECT_TRUE(findBank(dataHome).empty()) << "a first run: no default bank yet";

  auto click = [&](int x, int y) {
    const auto r = xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  };
  for (int p = 0; p < SetupWizard::kPageCount; ++p) {
    const SetupWizard::Geometry g = SetupWizard::pageGeometry(p, W, H);
    const VSTGUI::CRect& box = g.boxes[static_cast<std::size_t>(kAnswers[p])];
    click(static_cast<int>(box.left + box.width() / 2), static_cast<int>(box.top + box.height() / 2));
    click(W - 60, H - 30);  // "Next", and "Finish" on the last page
  }

  fs::path bank;
  EXPECT_TRUE(waitFor([&] { return !(bank = findBank(dataHome)).empty(); })) << "the default bank is written";
  EXPECT_TRUE(waitFor([&] {
    const std::string g = geometry();
    return !g.empty() && g != std::to_string(W) + "x" + std::to_string(H);
  })) << "the window takes the editor's size";

  testsupport::requestClose(server.display(), window);
  std::string rest;
  while (std::fgets(line, sizeof line, host) != nullptr) rest += line;
  const int status = pclose(host);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;

  ASSERT_FALSE(bank.empty());
  EXPECT_GT(fs::file_size(bank), 256u);
  if (const char* keep = std::getenv("HALVORSTINE_TEST_TMP"); keep != nullptr && *keep != 0) {
    const fs::path copy = fs::path(keep) / "wizard-x11" / "default-bank.hvp";
    fs::create_directories(copy.parent_path());
    fs::copy_file(bank, copy, fs::copy_options::overwrite_existing);
  }
}

}  // namespace
