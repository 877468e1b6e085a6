#pragma once
// A plug-in chunk: named bytes that the host stores in its project for the effect. The host owns the data
// buffer and says how much room it has; the effect fills in ID, name and size.
#include <cstdint>
#include <cstring>

#include "platform/aax/AAX_Types.h"

struct AAX_SPlugInChunk {
  AAX_CTypeID chunkID = 0;
  char name[32] = {};
  uint32_t size = 0;      // bytes of data that belong to the chunk
  uint32_t capacity = 0;  // bytes the owner of data made room for
  uint8_t* data = nullptr;

  // Copies at most 31 characters; the name always ends in NUL.
  void SetName(const char* text) {
    std::memset(name, 0, sizeof name);
    if (text) std::strncpy(name, text, sizeof name - 1);
  }
  // Copies the bytes in; false (chunk untouched) when they do not fit.
  bool Assign(const void* bytes, uint32_t count) {
    if (count > capacity || (count > 0 && (!bytes || !data))) return false;
    if (count > 0) std::memcpy(data, bytes, count);
    size = count;
    return true;
  }
};
