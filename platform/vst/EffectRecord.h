#pragma once
// The plain record through which a host (or our AAX adapter) drives an effect: entry points, channel
// counts, flags, latency and a pointer the host keeps for itself. The C++ object behind it is
// AudioEffect; the record is what crosses the boundary, so it holds only plain fields.
#include <cstdint>

struct EffectRecord;

// The effect's way back to its host. Answers are pointer-sized so that a query can return an address
// (the time information) as well as a number.
using HostCallback = std::intptr_t (*)(EffectRecord* effect, std::int32_t opcode, std::int32_t index,
                                       std::intptr_t value, void* ptr, float opt);

// Requests the effect makes of its host.
enum HostOpcode : std::int32_t {
  kHostAutomate = 0,           // index: parameter, opt: new normalised value
  kHostWantMidi = 6,           // the effect would like MIDI input
  kHostGetTime = 7,            // answers a TimeInfo* (or 0)
  kHostIOChanged = 13,         // channel counts or initial delay changed
  kHostGetVendorString = 32,   // ptr: text of at least 64 bytes
  kHostGetProductString = 33,  // ptr: text of at least 64 bytes
  kHostBeginEdit = 43,         // index: parameter
  kHostEndEdit = 44,           // index: parameter
};

// Requests a host makes of the effect through the record's dispatcher. Everything else an effect offers
// is reached through its C++ interface.
enum EffectOpcode : std::int32_t {
  kEffectOpen = 0,
  kEffectClose = 1,
  kEffectProcessEvents = 25,  // ptr: EventList*; answers processEvents' result
};

enum EffectFlags : std::int32_t {
  kEffectFlagHasEditor = 1 << 0,
  kEffectFlagCanReplace = 1 << 4,
  kEffectFlagProgramChunks = 1 << 5,
  kEffectFlagCanDoubleReplace = 1 << 12,
};

using EffectDispatcher = std::intptr_t (*)(EffectRecord* effect, std::int32_t opcode, std::int32_t index,
                                           std::intptr_t value, void* ptr, float opt);
using EffectProcess = void (*)(EffectRecord* effect, float** inputs, float** outputs, std::int32_t frames);
using EffectProcessDouble = void (*)(EffectRecord* effect, double** inputs, double** outputs,
                                     std::int32_t frames);

struct EffectRecord {
  EffectDispatcher dispatcher = nullptr;
  EffectProcess process = nullptr;  // accumulating
  EffectProcess processReplacing = nullptr;
  EffectProcessDouble processDoubleReplacing = nullptr;
  std::int32_t numPrograms = 0;
  std::int32_t numParams = 0;
  std::int32_t numInputs = 0;
  std::int32_t numOutputs = 0;
  std::int32_t flags = 0;
  std::int32_t initialDelay = 0;  // latency in samples
  std::int32_t uniqueID = 0;
  std::int32_t version = 1;
  void* object = nullptr;  // the AudioEffect behind the record
  void* user = nullptr;    // the host's own pointer; the effect never touches it
};

// Four characters as one big-endian number: fourCharCode("Hlvs").
constexpr std::int32_t fourCharCode(const char (&code)[5]) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])));
}
