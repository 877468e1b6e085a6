/*
 * Looks resources up by a linear scan of a constant table, after asking a list of overrides that
 * can replace or hide an entry. A name such as "#123" is turned into a number and handed to the
 * numbered form of findResource; other names are compared as text. Overrides enter the list in
 * their constructor and leave it in their destructor. A mutex guards the list, and an atomic count
 * lets a look-up skip the lock while the list is empty. An answer points into the table or into a
 * live override, and in the second case is valid only as long as that object.
 */
#include "platform/win/Resources.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

extern const ResourceEntry kResourceTable[];
extern const std::size_t kResourceCount;

namespace {

bool sameText(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// "#123" → 123; anything else → -1.
int numberFromName(const char* name) {
  if (name[0] != '#' || name[1] == '\0') return -1;
  long value = 0;
  for (const char* p = name + 1; *p; ++p) {
    // Testing value before it is multiplied keeps it in range: the largest result is 100000000 *
    // 10 + 9 = 1000000009, which fits an int.
    if (*p < '0' || *p > '9' || value > 100000000) return -1;
    value = value * 10 + (*p - '0');
  }
  return static_cast<int>(value);
}

// The seams in force, oldest first. The product never makes one, so its look-ups only read the count.
std::mutex gOverrideMutex;
std::vector<const ScopedResourceOverride*> gOverrides;
std::atomic<int> gOverrideCount{0};

// Answers whether a seam covers the look-up, and then what it answers.
template <class Key>
bool overridden(Key key, const char* type, const ResourceEntry*& answer) {
  if (gOverrideCount.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> lock(gOverrideMutex);
  for (auto it = gOverrides.rbegin(); it != gOverrides.rend(); ++it) {
    if ((*it)->covers(key, type)) {
      answer = (*it)->entry();
      // True even when the entry is null: a hidden resource must end the look-up here and not fall
      // through to the table.
      return true;
    }
  }
  return false;
}

// A seam's own name may also be a plain number.
int numberOfSeamName(const std::string& name) {
  if (name.empty()) return -1;
  if (name[0] == '#') return numberFromName(name.c_str());
  return numberFromName(("#" + name).c_str());
}

}  // namespace

ScopedResourceOverride::ScopedResourceOverride(const char* name, const char* type, std::string bytes)
    : ScopedResourceOverride(name, type, std::move(bytes), false) {}

ScopedResourceOverride::ScopedResourceOverride(const char* name, const char* type, HiddenResource)
    : ScopedResourceOverride(name, type, std::string(), true) {}

// entry_ points into the object's own strings, so they are declared, and therefore initialised,
// before it. This is also why the object cannot be copied: a copied entry would still point at the
// first object's text.
ScopedResourceOverride::ScopedResourceOverride(const char* name, const char* type, std::string bytes,
                                               bool hidden)
    : name_(name ? name : ""),
      type_(type ? type : ""),
      bytes_(std::move(bytes)),
      number_(numberOfSeamName(name_)),
      hidden_(hidden),
      entry_{type_.c_str(), name_.c_str(), number_, reinterpret_cast<const unsigned char*>(bytes_.c_str()),
             bytes_.size()} {
  std::lock_guard<std::mutex> lock(gOverrideMutex);
  gOverrides.push_back(this);
  gOverrideCount.fetch_add(1, std::memory_order_release);
}

ScopedResourceOverride::~ScopedResourceOverride() {
  std::lock_guard<std::mutex> lock(gOverrideMutex);
  // Removal goes by address and not from the end, so the list stays right even if an older seam
  // ends first.
  gOverrides.erase(std::remove(gOverrides.begin(), gOverrides.end(), this), gOverrides.end());
  gOverrideCount.fetch_sub(1, std::memory_order_release);
}

bool ScopedResourceOverride::covers(const char* name, const char* type) const {
  if (name == nullptr || type == nullptr || !sameText(type_.c_str(), type)) return false;
  // For a numbered seam "#7", "7" and "007" all read as 7 and match; otherwise the names are
  // compared as text.
  return number_ >= 0 ? numberOfSeamName(name) == number_ : sameText(name_.c_str(), name);
}

bool ScopedResourceOverride::covers(int number, const char* type) const {
  return number >= 0 && number == number_ && type != nullptr && sameText(type_.c_str(), type);
}

const ResourceEntry* findResource(const char* name, const char* type) {
  if (!name || !type) return nullptr;
  int number = numberFromName(name);
  if (number >= 0) return findResource(number, type);
  if (const ResourceEntry* answer = nullptr; overridden(name, type, answer)) return answer;
  for (std::size_t i = 0; i < kResourceCount; ++i)
    if (sameText(kResourceTable[i].type, type) && sameText(kResourceTable[i].name, name))
      return &kResourceTable[i];
  return nullptr;
}

const ResourceEntry* findResource(int number, const char* type) {
  if (!type || number < 0) return nullptr;
  if (const ResourceEntry* answer = nullptr; overridden(number, type, answer)) return answer;
  for (std::size_t i = 0; i < kResourceCount; ++i)
    if (kResourceTable[i].number == number && sameText(kResourceTable[i].type, type))
      return &kResourceTable[i];
  return nullptr;
}

const void* loadResource(const ResourceEntry* resource) { return resource ? resource->data : nullptr; }

std::size_t sizeofResource(const ResourceEntry* resource) { return resource ? resource->size : 0; }

const ResourceEntry* resourceTable() { return kResourceTable; }

std::size_t resourceCount() { return kResourceCount; }
