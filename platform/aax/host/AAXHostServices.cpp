#include "platform/aax/host/AAXHostServices.h"

namespace aaxhost {

AAX_Result HostController::GetSampleRate(AAX_CSampleRate* rate) const {
  if (!rate) return AAX_ERROR_NULL_ARGUMENT;
  *rate = rate_;
  return AAX_SUCCESS;
}

AAX_Result HostController::GetInputStemFormat(AAX_EStemFormat* format) const {
  if (!format) return AAX_ERROR_NULL_ARGUMENT;
  *format = input_;
  return AAX_SUCCESS;
}

AAX_Result HostController::GetOutputStemFormat(AAX_EStemFormat* format) const {
  if (!format) return AAX_ERROR_NULL_ARGUMENT;
  *format = output_;
  return AAX_SUCCESS;
}

AAX_Result HostController::SetSignalLatency(int32_t samples) {
  if (samples < 0) return AAX_ERROR_UNSUPPORTED;
  latency_ = samples;
  ++latencyReports_;
  return AAX_SUCCESS;
}

AAX_Result HostController::GetSignalLatency(int32_t* samples) const {
  if (!samples) return AAX_ERROR_NULL_ARGUMENT;
  *samples = latency_;
  return AAX_SUCCESS;
}

AAX_Result AutomationRecorder::RegisterParameter(AAX_CParamID id) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  std::lock_guard guard(lock_);
  registered_.insert(id);
  return AAX_SUCCESS;
}

AAX_Result AutomationRecorder::UnregisterParameter(AAX_CParamID id) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  std::lock_guard guard(lock_);
  return registered_.erase(id) ? AAX_SUCCESS : AAX_ERROR_UNKNOWN_PARAMETER_ID;
}

AAX_Result AutomationRecorder::PostSetValueRequest(AAX_CParamID id, double normalisedValue) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  std::lock_guard guard(lock_);
  if (!registered_.count(id)) return AAX_ERROR_UNKNOWN_PARAMETER_ID;
  events_.push_back({AutomationEvent::Kind::Set, id, normalisedValue});
  pending_.emplace_back(id, normalisedValue);
  return AAX_SUCCESS;
}

AAX_Result AutomationRecorder::PostTouchRequest(AAX_CParamID id) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  std::lock_guard guard(lock_);
  if (!registered_.count(id)) return AAX_ERROR_UNKNOWN_PARAMETER_ID;
  events_.push_back({AutomationEvent::Kind::Touch, id});
  touched_.insert(id);
  return AAX_SUCCESS;
}

AAX_Result AutomationRecorder::PostReleaseRequest(AAX_CParamID id) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  std::lock_guard guard(lock_);
  if (!registered_.count(id)) return AAX_ERROR_UNKNOWN_PARAMETER_ID;
  events_.push_back({AutomationEvent::Kind::Release, id});
  // Touches nest (two controls on one parameter); a release without a touch changes nothing.
  const auto found = touched_.find(id);
  if (found != touched_.end()) touched_.erase(found);
  return AAX_SUCCESS;
}

bool AutomationRecorder::isRegistered(const std::string& id) const {
  std::lock_guard guard(lock_);
  return registered_.count(id) > 0;
}

bool AutomationRecorder::isTouched(const std::string& id) const {
  std::lock_guard guard(lock_);
  return touched_.count(id) > 0;
}

std::vector<AutomationEvent> AutomationRecorder::events() const {
  std::lock_guard guard(lock_);
  return events_;
}

void AutomationRecorder::clearEvents() {
  std::lock_guard guard(lock_);
  events_.clear();
}

std::vector<std::pair<std::string, double>> AutomationRecorder::takePending() {
  std::lock_guard guard(lock_);
  return std::exchange(pending_, {});
}

AAX_Result HostTransport::GetCurrentTempo(double* beatsPerMinute) const {
  if (!beatsPerMinute) return AAX_ERROR_NULL_ARGUMENT;
  *beatsPerMinute = state.tempo;
  return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentMeter(int32_t* numerator, int32_t* denominator) const {
  if (!numerator || !denominator) return AAX_ERROR_NULL_ARGUMENT;
  *numerator = state.numerator;
  *denominator = state.denominator;
  return AAX_SUCCESS;
}

AAX_Result HostTransport::IsTransportPlaying(bool* playing) const {
  if (!playing) return AAX_ERROR_NULL_ARGUMENT;
  *playing = state.playing;
  return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentTickPosition(int64_t* ticks) const {
  if (!ticks) return AAX_ERROR_NULL_ARGUMENT;
  *ticks = state.tickPosition;
  return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentLoopPosition(bool* looping, int64_t* loopStartTicks,
                                                 int64_t* loopEndTicks) const {
  if (!looping || !loopStartTicks || !loopEndTicks) return AAX_ERROR_NULL_ARGUMENT;
  *looping = state.looping;
  *loopStartTicks = state.loopStartTicks;
  *loopEndTicks = state.loopEndTicks;
  return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentNativeSampleLocation(int64_t* samplePosition) const {
  if (!samplePosition) return AAX_ERROR_NULL_ARGUMENT;
  *samplePosition = state.samplePosition;
  return AAX_SUCCESS;
}

AAX_Result HostViewContainer::GetModifiers(uint32_t* mods) const {
  if (!mods) return AAX_ERROR_NULL_ARGUMENT;
  if (modifiersResult == AAX_SUCCESS) *mods = modifiers;
  return modifiersResult;
}

AAX_Result HostViewContainer::SetViewSize(const AAX_Size& size) {
  sizes.push_back(size);
  if (onSize) onSize(size);
  return AAX_SUCCESS;
}

AAX_Result HostViewContainer::HandleParameterMouseDown(AAX_CParamID id, uint32_t mods) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  mouseCalls.push_back({true, id, mods});
  return mouseDownResult;
}

AAX_Result HostViewContainer::HandleParameterMouseUp(AAX_CParamID id, uint32_t mods) {
  if (!id) return AAX_ERROR_NULL_ARGUMENT;
  mouseCalls.push_back({false, id, mods});
  return mouseUpResult;
}

}  // namespace aaxhost
