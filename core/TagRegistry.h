#pragma once
// Names <-> numbers of every parameter and GUI tag. Saved parameters are keyed by name and layouts name
// their tags, so this is the one place that turns one into the other. Filled once per process from the
// enumeration text and read-only afterwards, so lookups from any thread need no lock.
#include <string>
#include <vector>

#include "core/TagEnumeration.h"

class TagRegistry {
 public:
  // Parses an enumeration text: comma-separated names, each optionally "=number"; an entry without a
  // number is one more than the one before it (the first one 0).
  explicit TagRegistry(const char* enumerationText);

  // The number of the first entry with exactly this name (case-sensitive); -1 when unlisted or null.
  int indexOf(const char* name) const;
  // The name of the first entry with this number; null when no entry has it.
  const char* nameOf(int number) const;

  int size() const { return static_cast<int>(names_.size()); }
  // Entries by position; positions 0..365 are the parameters in index order. Out of range: null / -1.
  const char* nameAt(int position) const;
  int numberAt(int position) const;

 private:
  std::vector<std::string> names_;
  std::vector<int> numbers_;
};

// The process-wide registry, filled from kTagEnumerationText on first use.
const TagRegistry& tagRegistry();

// Shorthands on the process-wide registry.
const char* tagNameAt(int position);
int tagNumberAt(int position);
const char* tagName(int number);
int tagNumberOf(const char* name);
