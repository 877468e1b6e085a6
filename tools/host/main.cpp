// halvorstine-host: the command-line host of the plug-in library.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "CommandLine.h"
#include "Commands.h"

namespace {

// Matches a help word at any position, even one meant as an option's value.
bool asksForHelp(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& w) { return w == "--help" || w == "-h"; });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  cli::removePendingFilesOnSignals();
  try {
    // Running without a command is an error: usage goes to stderr with status 2, whereas requested
    // help goes to stdout with status 0.
    if (words.empty()) {
      std::fputs(cli::usageText().c_str(), stderr);
      return 2;
    }
    const std::string command = words.front();
    words.erase(words.begin());
    if (command == "--help" || command == "-h" || command == "help") {
      if (words.empty()) {
        std::fputs(cli::usageText().c_str(), stdout);
        return 0;
      }
      const cli::Command* asked = cli::findCommand(words.front());
      if (!asked) throw cli::UsageError("unknown command '" + words.front() + "'");
      std::printf("usage: halvorstine-host %s ... [--plugin PATH]\n%s", asked->name, asked->usage);
      return 0;
    }
    const cli::Command* found = cli::findCommand(command);
    if (!found) throw cli::UsageError("unknown command '" + command + "'");
    // Tested before run, so help is printed even when the other words would be rejected.
    if (asksForHelp(words)) {
      std::printf("usage: halvorstine-host %s ... [--plugin PATH]\n%s", found->name, found->usage);
      return 0;
    }
    // The command's own result becomes the exit status.
    return found->run(words);
  } catch (const std::exception& e) {
    // Errors thrown while finding or running a command end here as one line on stderr and status
    // 2.
    std::fprintf(stderr, "halvorstine-host: %s\n", e.what());
    return 2;
  }
}
