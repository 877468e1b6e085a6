// The editor's size through the host: presets whose "uiprefs" choose the Tiny and the Huge UI size open
// the editor at its computed size, both drawn headlessly (editor --png) and in a real window under a
// private X server (editor --window), whose size follows the editor's report through the GUI adapter.
// ImageMagick's import takes the window's screenshot and compare counts the pixels that differ from the
// PNG: none.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProgram;

constexpr const char* kImport = "/usr/bin/import";
constexpr const char* kCompare = "/usr/bin/compare";
constexpr const char* kIdentify = "/usr/bin/identify";
const std::string kPlugin = "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH;

// A preset (preset form) that changes nothing but the editor's UI size.
fs::path writeSizePreset(const fs::path& dir, const std::string& name, int uiSize) {
  const fs::path path = dir / (name + ".hvp");
  std::ofstream(path) << "{\"parameters\": {}, \"uiprefs\": {\"Layout\": {\"UI Size\": {\"value\": " << uiSize
                      << "}}}}";
  return path;
}

// "W H" of a picture as ImageMagick reads it.
std::string sizeOf(const fs::path& png, const fs::path& dir) {
  const auto r = runProgram(kIdentify, {"-format", "%w %h", png.string()}, dir);
  return r.code == 0 ? r.out : "unreadable: " + r.err;
}

// The number of pixels compare finds different (AE), or -1 when it could not compare them.
long differingPixels(const fs::path& a, const fs::path& b, const fs::path& dir) {
  const auto r =
      runProgram(kCompare, {"-alpha", "off", "-metric", "AE", a.string(), b.string(), "null:"}, dir);
  if (r.code != 0 && r.code != 1) return -1;
  return std::strtol(r.err.c_str(), nullptr, 10);
}

TEST(EditorWindowSizes, TinyAndHugeWindowsTakeTheEditorsSizeAndShowItsPicture) {
  if (!testsupport::PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  if (!fs::exists(kImport) || !fs::exists(kCompare))
    GTEST_SKIP() << "ImageMagick is not installed (make deps)";
  testsupport::PrivateXServer server("1600x1200x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // The host runs in the harness's home: a default bank and no first run, so no setup wizard.
  testsupport::EditorHarness home{testsupport::EditorHarness::Options{}};
  struct Case {
    const char* name;
    int uiSize;
    int width, height;  // the defaults' layout at that size: graph 9/16 of the width, strips, keyboard
  };
  const Case cases[] = {{"tiny", 0, 555, 632}, {"huge", 4, 1300, 1051}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir temp;
    const fs::path preset = writeSizePreset(temp.path(), c.name, c.uiSize);
    const fs::path png = temp.path() / "editor.png";
    const auto drawn =
        runProgram(HALVORSTINE_HOST_PROGRAM, {"editor", "--png", png.string(), "--preset", preset.string()},
                   temp.path(), kPlugin);
    ASSERT_EQ(drawn.code, 0) << drawn.err;
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_NE(drawn.out.find("(" + size + ")"), std::string::npos) << drawn.out;
    ASSERT_EQ(sizeOf(png, temp.path()), std::to_string(c.width) + " " + std::to_string(c.height));

    const std::string command = "env DISPLAY=" + server.display() + " " + kPlugin +
                                " '" HALVORSTINE_HOST_PROGRAM "' editor --window --frames 3000 --preset '" +
                                preset.string() + "' 2>&1";
    FILE* host = popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[256] = {};
    unsigned long window = 0;
    while (window == 0 && std::fgets(line, sizeof line, host) != nullptr)
      std::sscanf(line, "editor window 0x%lx", &window);
    ASSERT_NE(window, 0u) << "the command names its window";
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);

    // Until the window is mapped and drawn the screenshot fails or differs.
    const fs::path shot = temp.path() / "window.png";
    long differing = -1;
    std::string shotSize;
    for (int tries = 0; tries < 300 && differing != 0; ++tries) {
      const auto taken =
          runProgram(kImport, {"-display", server.display(), "-window", id, shot.string()}, temp.path());
      if (taken.code == 0) {
        shotSize = sizeOf(shot, temp.path());
        differing = differingPixels(shot, png, temp.path());
      }
      if (differing != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(shotSize, std::to_string(c.width) + " " + std::to_string(c.height)) << "the window's size";
    EXPECT_EQ(differing, 0) << "pixels of the window's screenshot that differ from the PNG";

    testsupport::requestClose(server.display(), window);
    std::string rest;
    while (std::fgets(line, sizeof line, host) != nullptr) rest += line;
    const int status = pclose(host);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
  }
}

}  // namespace
