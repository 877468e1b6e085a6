// halvorstine-host editor run as a program against the plug-in library: its refusals, the PNG it draws
// through the GUI procedure (decoded by an independent PNG reader), and under a private X server the
// window that shows the same picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GenericGridPixels.h"
#include "IndependentPng.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "support/TestSupport.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/ResourceCache.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using gridpixels::Picture;
using testsupport::runProgram;

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

using pngcheck::decodeIndependently;

TEST(EditorCommand, RefusesWithOneLineAndWritesNothing) {
  testsupport::TempDir temp;
  const std::string out = (temp.path() / "editor.png").string();
  struct Case {
    std::vector<std::string> words;
    std::string env;
    std::string says;
  };
  const Case cases[] = {
      {{}, "", "needs one of --png"},
      {{"--png", out, "--window"}, "", "needs one of --png"},
      {{"--window"}, "-u DISPLAY", "cannot open the X display"},
      {{"--window"}, "DISPLAY=:65000", "cannot open the X display"},
      {{"--png", (temp.path() / "no-such-folder" / "editor.png").string()}, "", "cannot write"},
      {{"--png", temp.path().string()}, "", "cannot write"},
      {{"--png", out, "--plugin", FAKE_EQ_PLUGIN_PATH}, "", "has no editor"},
      {{"--png", out, "--plugin", (temp.path() / "missing.so").string()}, "", "missing.so"},
      {{"--png", out, "--frames", "3"}, "", "--frames goes with --window"},
      {{"--window", "--frames", "0"}, "", "--frames"},
      {{"--png", out, "stray"}, "", "unexpected argument 'stray'"},
      {{"--png", out, "--stem", "9.1"}, "", "9.1"},
      {{"--png", out, "--program", "99"}, "", "99"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"editor"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::string trace;
    for (const std::string& w : words) trace += w + " ";
    SCOPED_TRACE(trace + c.env);
    const auto r = runProgram(HALVORSTINE_HOST_PROGRAM, words, temp.path(),
                              c.env + " HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(entries(temp.path()).empty()) << "nothing written";
  }
}

TEST(EditorCommand, DrawsTheEditorThroughTheGuiProcedure) {
  // Made first: the host then runs in its home too, whose default bank means no first-run wizard.
  testsupport::EditorHarness harness(testsupport::EditorHarness::plugEditorOptions());
  testsupport::TempDir temp;
  const fs::path out = temp.path() / "editor.png";
  const auto r = runProgram(HALVORSTINE_HOST_PROGRAM, {"editor", "--png", out.string()}, temp.path(),
                            "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(entries(temp.path()), std::set<std::string>{"editor.png"}) << "no temporary file is left";
  const Picture picture = decodeIndependently(out, temp.path());
  ASSERT_GT(picture.width, 0);

  // The same editor opened in-process on a stereo effect at the host's rate draws the same picture.
  harness.addEffect(2).setSampleRate(48000);
  ASSERT_TRUE(harness.open());
  harness.pump(500);
  harness.kit().pump();
  const VSTGUI::CRect bounds = harness.frame().getViewSize();
  ASSERT_EQ(picture.width, bounds.width());
  ASSERT_EQ(picture.height, bounds.height());
  EXPECT_NE(r.out.find("(" + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                       ") to " + out.string()),
            std::string::npos)
      << r.out;
  std::vector<uint32_t> expected = harness.kit().pixels(bounds);
  for (uint32_t& p : expected) p &= 0xFFFFFF;
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != picture.pixels[i] && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "first at (" << first % picture.width << ", " << first / picture.width
                           << "): " << std::hex << picture.pixels[first] << " drawn, " << expected[first]
                           << " in-process";
  harness.close();
}

// Under a private X server the window shows what the PNG holds, and closing the window ends the command.
TEST(EditorCommand, TheWindowShowsThePicture) {
  if (!testsupport::PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  testsupport::PrivateXServer server("1024x768x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  testsupport::TempDir temp;
  const fs::path png = temp.path() / "editor.png";
  const std::string plugin = "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH;
  ASSERT_EQ(runProgram(HALVORSTINE_HOST_PROGRAM, {"editor", "--png", png.string(), "--setn", "kBypass=1"},
                       temp.path(), plugin)
                .code,
            0);
  const Picture expected = decodeIndependently(png, temp.path());
  ASSERT_GT(expected.width, 0);

  const std::string command = "env DISPLAY=" + server.display() + " " + plugin +
                              " '" HALVORSTINE_HOST_PROGRAM
                              "' editor --window --frames 3000 --setn kBypass=1 2>&1";
  FILE* host = popen(command.c_str(), "r");
  ASSERT_NE(host, nullptr);
  char line[256] = {};
  unsigned long window = 0;
  while (window == 0 && std::fgets(line, sizeof line, host) != nullptr)
    std::sscanf(line, "editor window 0x%lx", &window);
  ASSERT_NE(window, 0u) << "the command names its window";

  // Until the window is mapped, reading it fails; that must not end this program.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  std::vector<uint32_t> shown;
  for (int tries = 0; tries < 500; ++tries) {
    shown = testsupport::windowPixels(server.display(), window, expected.width, expected.height);
    for (uint32_t& p : shown) p &= 0xFFFFFF;
    if (shown == expected.pixels) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  size_t differing = shown.size() == expected.pixels.size() ? 0 : expected.pixels.size(), first = 0;
  for (size_t i = 0; i < shown.size() && i < expected.pixels.size(); ++i)
    if (shown[i] != expected.pixels[i] && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "the window's pixels equal the PNG's; first at (" << first % expected.width
                           << ", " << first / expected.width << ") of " << shown.size();

  // The window manager's close request ends the command.
  testsupport::requestClose(server.display(), window);
  std::string rest;
  while (std::fgets(line, sizeof line, host) != nullptr) rest += line;
  const int status = pclose(host);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << rest;
  EXPECT_NE(rest.find("closed the editor after"), std::string::npos) << rest;
}

}  // namespace
