/*
 * Gives tests temporary folders, a redirected home, captured program runs and a cap on file size,
 * with changes to the process undone by destructors. ScopedTempHome keeps its folders inside its
 * own TempDir member, so its destructor body restores the variables before that member deletes the
 * tree. runProgram builds one shell line, sends both outputs to files and reads them back through
 * readFile. Environment, signal handler and resource limit belong to the whole process, so these
 * scopes must nest and must not overlap between threads.
 */
#include "TestSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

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
  if (const char* env = std::getenv("HALVORSTINE_TEST_TMP"))
    base = env;
  else
    base = std::filesystem::temp_directory_path();
  std::filesystem::create_directories(base);
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer;
  // pattern then holds the real name.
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
    // A variable that was unset leaves had_ false, so the destructor removes it again instead of
    // setting it to an empty string.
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
    if (had_[i])
      setenv(kHomeVariables[i], saved_[i].c_str(), 1);
    else
      unsetenv(kHomeVariables[i]);
  }
}

namespace {

std::string shellQuoted(const std::string& word) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so it closes the word, adds an escaped quote
  // and reopens: it's becomes 'it'\''s'.
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& words,
                          const std::filesystem::path& dir, const std::string& env) {
  // env stays unquoted so that the shell splits it into separate words for env(1).
  std::string command = "env " + env + " " + shellQuoted(program);
  for (const std::string& w : words) command += " " + shellQuoted(w);
  const std::filesystem::path out = dir / ".program-stdout", err = dir / ".program-stderr";
  command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string()) + " </dev/null";
  const int status = std::system(command.c_str());
  ProgramOutcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(out);
  r.err = readFile(err);
  std::error_code ec;
  std::filesystem::remove(out, ec);
  std::filesystem::remove(err, ec);
  return r;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long bytes) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  savedCurrent_ = limit.rlim_cur;
  // Done before the limit drops: by default SIGXFSZ ends the process, while ignored it lets the
  // write fail with an error.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  signalSet_ = savedHandler_ != SIG_ERR;
  // The hard limit stays as it was, so the destructor can raise the soft one again without
  // privileges.
  limit.rlim_cur = bytes;
  active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  struct rlimit limit {};
  if (active_ && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
    limit.rlim_cur = savedCurrent_;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (signalSet_) std::signal(SIGXFSZ, savedHandler_);
}

}  // namespace testsupport
