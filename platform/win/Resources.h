#pragma once
// The resource table compiled into the library: layout, JSON defaults, skin images and the font.
// Types and names compare without regard to case, as resource look-ups do on the original platform.
#include <cstddef>

struct ResourceEntry {
  const char* type;
  const char* name;
  int number;  // the name read as a number, -1 when it is not one
  const unsigned char* data;
  std::size_t size;  // bytes; the data is followed by one NUL that the size does not count
};

// Finds a resource by type and name. A name of the form "#123" finds numbered resource 123.
// Answers null when there is none (or either argument is null).
const ResourceEntry* findResource(const char* name, const char* type);
// Finds a numbered resource.
const ResourceEntry* findResource(int number, const char* type);
// The bytes of a resource found above; null for null.
const void* loadResource(const ResourceEntry* resource);
// The size in bytes; 0 for null.
std::size_t sizeofResource(const ResourceEntry* resource);
// Every resource, for tools that list them; the table ends with an entry whose type is null.
const ResourceEntry* resourceTable();
std::size_t resourceCount();
