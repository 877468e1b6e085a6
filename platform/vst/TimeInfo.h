#pragma once
// The host's transport as the effect sees it. Fields are valid as the flags say.
#include <cstdint>

enum TimeInfoFlags : std::int32_t {
  kTimeTransportChanged = 1 << 0,
  kTimePlaying = 1 << 1,
  kTimeLooping = 1 << 2,
  kTimeRecording = 1 << 3,
  kTimeClockValid = 1 << 8,
  kTimeQuarterNotesValid = 1 << 9,
  kTimeTempoValid = 1 << 10,
  kTimeBarsValid = 1 << 11,
  kTimeLoopValid = 1 << 12,
  kTimeSignatureValid = 1 << 13,
};

struct TimeInfo {
  double samplePosition = 0;  // of the first sample of the block
  double sampleRate = 0;
  double clockNanoseconds = 0;  // system time of the block
  double quarterNotePosition = 0;
  double tempo = 0;              // beats per minute
  double barStartPosition = 0;   // in quarter notes
  double loopStartPosition = 0;  // in quarter notes
  double loopEndPosition = 0;    // in quarter notes
  std::int32_t timeSigNumerator = 0;
  std::int32_t timeSigDenominator = 0;
  std::int32_t flags = 0;
};
