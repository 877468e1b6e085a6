#include "platform/win/Resources.h"

#include <cstdlib>
#include <strings.h>

extern const ResourceEntry kResourceTable[];
extern const std::size_t kResourceCount;

namespace {

bool sameText(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// "#123" → 123; anything else → -1.
int numberFromName(const char* name) {
  if (name[0] != '#' || name[1] == '\0') return -1;
  long value = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9' || value > 100000000) return -1;
    value = value * 10 + (*p - '0');
  }
  return static_cast<int>(value);
}

}  // namespace

const ResourceEntry* findResource(const char* name, const char* type) {
  if (!name || !type) return nullptr;
  int number = numberFromName(name);
  if (number >= 0) return findResource(number, type);
  for (std::size_t i = 0; i < kResourceCount; ++i)
    if (sameText(kResourceTable[i].type, type) && sameText(kResourceTable[i].name, name))
      return &kResourceTable[i];
  return nullptr;
}

const ResourceEntry* findResource(int number, const char* type) {
  if (!type || number < 0) return nullptr;
  for (std::size_t i = 0; i < kResourceCount; ++i)
    if (kResourceTable[i].number == number && sameText(kResourceTable[i].type, type))
      return &kResourceTable[i];
  return nullptr;
}

const void* loadResource(const ResourceEntry* resource) { return resource ? resource->data : nullptr; }

std::size_t sizeofResource(const ResourceEntry* resource) { return resource ? resource->size : 0; }

const ResourceEntry* resourceTable() { return kResourceTable; }

std::size_t resourceCount() { return kResourceCount; }
