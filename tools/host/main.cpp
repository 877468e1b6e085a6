// halvorstine-host: the command-line host of the plug-in library.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  try {
    if (words.empty()) throw cli::UsageError("no command given");
    const std::string command = words.front();
    words.erase(words.begin());
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(cli::kUsage, stdout);
      return 0;
    }
    if (command == "describe") return cli::describeCommand(words);
    if (command == "params") return cli::paramsCommand(words);
    if (command == "render") return cli::renderCommand(words);
    if (command == "state") return cli::stateCommand(words);
    if (command == "generate") return cli::generateCommand(words);
    if (command == "editor") return cli::editorCommand(words);
    throw cli::UsageError("unknown command '" + command + "'");
  } catch (const cli::UsageError& e) {
    std::fprintf(stderr, "halvorstine-host: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "halvorstine-host: %s\n", e.what());
    return 2;
  }
}
