#pragma once
// The resource table compiled into the library: layout, JSON defaults, skin images and the font.
// Types and names compare without regard to case, as resource look-ups do on the original platform.
#include <cstddef>
#include <string>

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

// A test's own version of one resource for the life of the object: the resource (name, type) reads as
// the given bytes, or, hidden, as missing (findResource answers null), wherever it is looked up. Seams
// nest: the newest one covering a resource wins, and when it ends the one before it (or the embedded
// resource) shows again. A name "#123" or "123" covers numbered resource 123. The product never makes one.
// Seams are made and ended on one thread, while nothing else looks resources up.
struct HiddenResource {};
inline constexpr HiddenResource kHiddenResource{};

class ScopedResourceOverride {
 public:
  ScopedResourceOverride(const char* name, const char* type, std::string bytes);
  ScopedResourceOverride(const char* name, const char* type, HiddenResource);
  ~ScopedResourceOverride();
  ScopedResourceOverride(const ScopedResourceOverride&) = delete;
  ScopedResourceOverride& operator=(const ScopedResourceOverride&) = delete;

  // Whether the seam covers this look-up (types and names without regard to case).
  bool covers(const char* name, const char* type) const;
  bool covers(int number, const char* type) const;
  // The entry the look-up answers; null while hidden.
  const ResourceEntry* entry() const { return hidden_ ? nullptr : &entry_; }

 private:
  ScopedResourceOverride(const char* name, const char* type, std::string bytes, bool hidden);

  std::string name_;
  std::string type_;
  std::string bytes_;  // std::string keeps the NUL after the bytes that the table promises
  int number_;
  bool hidden_;
  ResourceEntry entry_;
};
