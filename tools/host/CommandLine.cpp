#include "CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace cli {

bool Arguments::has(const std::string& name) const {
  for (const auto& [key, value] : options)
    if (key == name) return true;
  return false;
}

std::optional<std::string> Arguments::last(const std::string& name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : options)
    if (key == name) found = value;
  return found;
}

std::vector<std::string> Arguments::all(const std::string& name) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : options)
    if (key == name) found.push_back(value);
  return found;
}

Arguments parseArguments(const std::vector<std::string>& words, const std::set<std::string>& valued,
                         const std::set<std::string>& flags) {
  Arguments a;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() < 2 || w.compare(0, 2, "--") != 0 || w == "--") {
      a.positional.push_back(w);
      continue;
    }
    const std::size_t eq = w.find('=');
    const std::string name = w.substr(0, eq);
    if (valued.count(name)) {
      if (eq != std::string::npos) {
        a.options.emplace_back(name, w.substr(eq + 1));
      } else {
        // "--block --bypass" is a forgotten value, not a block size of "--bypass".
        if (i + 1 >= words.size() || words[i + 1].compare(0, 2, "--") == 0)
          throw UsageError("option " + name + " needs a value");
        a.options.emplace_back(name, words[++i]);
      }
    } else if (flags.count(name)) {
      if (eq != std::string::npos) throw UsageError("option " + name + " takes no value");
      a.options.emplace_back(name, "");
    } else {
      throw UsageError("unknown option " + name);
    }
  }
  return a;
}

double parseNumber(const std::string& text, const std::string& what) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
    throw UsageError(what + ": '" + text + "' is not a number");
  return v;
}

int64_t parseInteger(const std::string& text, const std::string& what, int64_t minimum, int64_t maximum) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE)
    throw UsageError(what + ": '" + text + "' is not a whole number");
  if (v < minimum || v > maximum)
    throw UsageError(what + ": " + text + " is outside " + std::to_string(minimum) + ".." +
                     std::to_string(maximum));
  return v;
}

}  // namespace cli
