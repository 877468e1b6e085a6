// The filter update of the equaliser effect: the parameter table into filter-bank settings, and the
// throttle that paces the redesigns.
#include "core/Plug.h"
#include "platform/win/UiLoop.h"

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
}

// Gathers parameters and effect state under one lock, lets computeDspSettings turn them into
// settings, then feeds the block frame at once and the bank either fully or without its redesign.
void Plug::updateDsp(bool force) {
  Guard guard(effectLock());
  ParameterValues values;
  for (int i = 0; i < kNumParams; ++i) values[static_cast<std::size_t>(i)] = getParameterValue(i);
  DspContext context;
  context.numOutputs = getNumOutputs();
  for (int g = 0; g < kMaxChannels; ++g) context.groupMasks[static_cast<std::size_t>(g)] = getGroupMask(g);
  context.listenBand = listenBand_;
  context.midiFactor = getMidiFrequencyFactor();
  context.autoListenGain = autoListenGain_;
  context.autoListenQ = autoListenQ_;
  context.muteMode = muteMode_;
  context.updateRate = updateRate_;
  const DspSettings settings = computeDspSettings(values, context);

  // The block frame takes these at its next block, throttled or not: none of them needs a redesign.
  for (int c = 0; c < kMaxChannels; ++c)
    frame_.setChannelGain(c, settings.channelGains[static_cast<std::size_t>(c)]);
  frame_.setSoloChannelMask(settings.soloMask);
  frame_.setListenChannelMask(settings.listenMask);
  frame_.setSelectMode(selectMode_);
  frame_.setMidSidePairMask(settings.pairMask);
  frame_.setHostChannelMap(hostChannels_.data(), kMaxChannels);
  frame_.setClipThreshold(clipThreshold_);
  // Names are refreshed only when the pairs really changed, and only for two outputs.
  if (settings.pairMask != pairMask_) {
    pairMask_ = settings.pairMask;
    if (getNumOutputs() == 2) updateChannelNames();
  }

  const std::uint64_t now = UiLoop::get().nowMs();
  const std::int64_t step = clockStep(settings.rate, now);
  const std::uint32_t samples = frame_.getSampleCounter();
  // Both conditions must hold to throttle, so either enough processed samples or a new clock step
  // lets a redesign through. At 40 steps a second a step lasts 25 ms.
  const bool throttled = !force && samples < kThrottleSamples && step == lastClockStep_;
  // Loading defers even a forced update. The band values still reach the bank, and deferredUpdate_
  // records that a redesign is owed.
  if (isLoading() || throttled) {
    applyDspSettings(settings, false);
    deferredUpdate_ = true;
    return;
  }
  // A redesign let through by the clock or by force leaves a shorter count running.
  if (samples >= kThrottleSamples) frame_.resetSampleCounter();
  stereoLinked_ = settings.linked;
  applyDspSettings(settings, true);
  // Step numbers depend on their rate: one second is step 40 at 40 a second but step 20 at 20, so
  // this compares only with a step taken at the same rate.
  lastClockStep_ = clockStep(settings.mode <= 1 ? 40 : updateRate_, now);
  deferredUpdate_ = false;
}

void Plug::applyDspSettings(const DspSettings& settings, bool redesign) {
  dsp_ = settings;
  // The setters only record what changed; all 32 bands go every time.
  for (int b = 0; b < kMaxBands; ++b) {
    const BandSettings& band = settings.bands[static_cast<std::size_t>(b)];
    // The complement bypasses every channel outside the mask, and the next call gives those inside
    // it the band's own state. With a mask of 1, ~1 has every bit but bit 0.
    bank_.setBandBypass(1, b, ~band.channelMask);
    bank_.setBandBypass(band.bypass ? 1 : 0, b, band.channelMask);
    bank_.setBandType(band.type, b, -1);
    bank_.setBandSubtype(band.subtype, b, -1);
    bank_.setBandGain(band.gain, b, -1);
    bank_.setBandFrequency(band.frequency, b, -1);
    bank_.setBandQ(band.q, b, -1);
    bank_.setBandShift(band.shift, b, -1);
    bank_.setBandPhase(band.phase, b, -1);
    bank_.setBandOrder(band.order, b, -1);
  }
  bank_.setParallelMode(settings.parallel);
  if (settings.impulseResponse) {
    // The window parameter maps by the window type, so the type goes first.
    bank_.setWindowType(settings.windowType);
    bank_.setWindowParameter(settings.windowParameter);
    bank_.setPadding(settings.padding);
    bank_.setImpulseLength(settings.impulseLength);
  } else if (settings.mode == kBankCompensated) {
    bank_.setCompensationLength(settings.compensationLength);
  }
  // A deferred update stops here, before the link and the mode, which go to the bank only after
  // all the other settings are in.
  if (!redesign) return;
  bank_.setLinked(settings.linked);
  bank_.setMode(settings.mode);
  ++redesigns_;
}

// The lock covers the lookup, not the use of the returned filter; being recursive, it can already
// be held by the caller around both.
EQ* Plug::getBandFilter(std::int32_t band, std::int32_t channel) {
  Guard guard(effectLock());
  return bank_.getFilter(band, channel);
}

// The link state of the last update that was let through; while one is deferred, getDspSettings
// may already show a different value.
bool Plug::isStereoLinked() {
  Guard guard(effectLock());
  return stereoLinked_;
}

bool Plug::isUpdateDeferred() {
  Guard guard(effectLock());
  return deferredUpdate_;
}

DspSettings Plug::getDspSettings() {
  Guard guard(effectLock());
  return dsp_;
}

std::uint64_t Plug::getRedesignCount() {
  Guard guard(effectLock());
  return redesigns_;
}
