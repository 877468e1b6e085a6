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

extern const char* const kUsage;

}  // namespace cli
