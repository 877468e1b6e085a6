#pragma once
// The command line as the host reads it: a command, its positional arguments and its options. Every
// problem with what the user typed is a UsageError, which the program reports as one line and exit code 2
// before anything is written.
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cli {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // in the order given; flags have ""

  bool has(const std::string& name) const;
  // The last value given for the option, if any.
  std::optional<std::string> last(const std::string& name) const;
  std::vector<std::string> all(const std::string& name) const;
};

// Reads words after the command. valued: options that take a value ("--block 512" or "--block=512");
// flags: options that take none. Anything else starting with "--" is refused.
Arguments parseArguments(const std::vector<std::string>& words, const std::set<std::string>& valued,
                         const std::set<std::string>& flags);

// Whole-word numbers; what names the value in the error message.
double parseNumber(const std::string& text, const std::string& what);
int64_t parseInteger(const std::string& text, const std::string& what, int64_t minimum, int64_t maximum);

}  // namespace cli
