#include "core/TagRegistry.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kMaxEntryLength = 255;

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

TagRegistry::TagRegistry(const char* text) {
  if (!text) return;
  int running = 0;
  const char* p = text;
  while (true) {
    const char* end = std::strchr(p, ',');
    const std::size_t length = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    // An entry longer than the limit is cut there, as a fixed entry buffer would.
    std::string entry(p, length < kMaxEntryLength ? length : kMaxEntryLength);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) {
      running = std::atoi(entry.c_str() + equals + 1);
      entry.resize(equals);
    }
    std::size_t first = 0;
    while (first < entry.size() && isBlank(entry[first])) ++first;
    std::size_t last = first;
    while (last < entry.size() && !isBlank(entry[last])) ++last;
    names_.emplace_back(entry, first, last - first);
    numbers_.push_back(running);
    ++running;
    if (!end) break;
    p = end + 1;
  }
}

int TagRegistry::indexOf(const char* name) const {
  if (!name) return -1;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return numbers_[i];
  return -1;
}

const char* TagRegistry::nameOf(int number) const {
  for (std::size_t i = 0; i < numbers_.size(); ++i)
    if (numbers_[i] == number) return names_[i].c_str();
  return nullptr;
}

const char* TagRegistry::nameAt(int position) const {
  if (position < 0 || position >= size()) return nullptr;
  return names_[static_cast<std::size_t>(position)].c_str();
}

int TagRegistry::numberAt(int position) const {
  if (position < 0 || position >= size()) return -1;
  return numbers_[static_cast<std::size_t>(position)];
}

const TagRegistry& tagRegistry() {
  static const TagRegistry registry(kTagEnumerationText);
  return registry;
}

const char* tagNameAt(int position) { return tagRegistry().nameAt(position); }
int tagNumberAt(int position) { return tagRegistry().numberAt(position); }
const char* tagName(int number) { return tagRegistry().nameOf(number); }
int tagNumberOf(const char* name) { return tagRegistry().indexOf(name); }
