#pragma once
// What the test plug-in saw in its last render call, read by the host tests through the one extra symbol
// the plug-in exports.
#include <cstdint>

#include "platform/aax/AAX_Host.h"

class AAX_IEffectParameters;

struct FakeGainReport {
  int32_t renders = 0;
  int32_t bufferLength = 0;
  float sampleRate = 0;
  int64_t clock = 0;
  bool spareFieldZero = false;
  uint32_t packetCount = 0;
  AAX_CMidiPacket packets[8];
  bool hasTransport = false;
  double tempo = 0;
  int32_t numerator = 0, denominator = 0;
  bool playing = false, looping = false;
  int64_t loopStart = 0, loopEnd = 0, ticks = 0, samplePosition = 0;
  int32_t editorWakeups = 0;
};

using FakeGainLastRenderProc = bool (*)(const AAX_IEffectParameters* instance, FakeGainReport* report);
constexpr const char* kFakeGainLastRender = "FakeGainLastRender";
constexpr const char* kFakeGainEffectID = "org.halvorstine.fakegain.aax";
