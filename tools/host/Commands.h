#pragma once
// The host's commands. Each takes the words after its name, prints what it did on standard output, and
// throws UsageError for anything it refuses (the caller prints it and exits with code 2).
#include <string>
#include <vector>

namespace cli {

int describeCommand(const std::vector<std::string>& words);
int paramsCommand(const std::vector<std::string>& words);
int renderCommand(const std::vector<std::string>& words);
int stateCommand(const std::vector<std::string>& words);
int generateCommand(const std::vector<std::string>& words);
int editorCommand(const std::vector<std::string>& words);

struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>& words);
  const char* usage;  // its lines of the usage, every option included
};
// Every command, in the order the usage lists them: a new command is one more entry here.
const std::vector<Command>& commands();
// Null for a name that is no command.
const Command* findCommand(const std::string& name);
// The whole usage: every command's lines and what all of them share.
std::string usageText();

}  // namespace cli
