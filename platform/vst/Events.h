#pragma once
// Events a host hands to an effect before a block. Only MIDI events are used; other kinds pass through
// untouched and are ignored by the effect.
#include <cstdint>

enum EventKind : std::int32_t {
  kEventMidi = 1,
};

enum MidiEventFlags : std::int32_t {
  kMidiEventRealtime = 1 << 0,  // delivered as it happened, not from a sequence
};

// Common head of every event; byteSize counts the whole event.
struct Event {
  std::int32_t type = 0;
  std::int32_t byteSize = 0;
  std::int32_t deltaFrames = 0;  // sample offset within the coming block
  std::int32_t flags = 0;
  std::uint8_t payload[16] = {};
};

struct MidiEvent {
  std::int32_t type = kEventMidi;
  std::int32_t byteSize = 32;
  std::int32_t deltaFrames = 0;
  std::int32_t flags = 0;
  std::uint8_t data[4] = {};  // status byte, two data bytes, then zero
  std::uint8_t reserved[12] = {};
};
static_assert(sizeof(MidiEvent) == 32 && sizeof(Event) == 32, "events are 32 bytes");

// The events of one block, in order; the array and the events belong to the caller.
struct EventList {
  std::int32_t numEvents = 0;
  Event* const* events = nullptr;
};

inline const MidiEvent* asMidiEvent(const Event* event) {
  return event && event->type == kEventMidi ? reinterpret_cast<const MidiEvent*>(event) : nullptr;
}
