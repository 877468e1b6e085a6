// halvorstine-host editor run as a program against the plug-in library: its refusals, the PNG it draws
// through the GUI procedure (decoded by an independent PNG reader), and under a private X server the
// window that shows the same picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProgram;

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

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

}  // namespace
