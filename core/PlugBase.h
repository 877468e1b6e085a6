#pragma once
// The effect's base: the live parameter table with its tapers and display texts. The equaliser effect
// derives from it and overrides the virtual operations below where it ties parameters together (gain
// scale, frequency shift, MIDI transposition, its own display texts).
#include <array>
#include <cstdint>

#include "core/AuWrappableInterface.h"
#include "core/Parameters.h"
#include "platform/vst/AudioEffectX.h"

class PlugBase : public AudioEffectX, public AuWrappableInterface {
 public:
  explicit PlugBase(HostCallback host);
  ~PlugBase() override;

  // Kit operations.
  void setParameter(std::int32_t index, float normalised) override;
  float getParameter(std::int32_t index) override;
  void getParameterLabel(std::int32_t index, char* text) override;
  void getParameterDisplay(std::int32_t index, char* text) override;
  void getParameterName(std::int32_t index, char* text) override;

  // AuWrappableInterface.
  float getParameterDefault(std::int32_t index) override;

  // Operations of the effect family.
  virtual float valueToNormalised(std::int32_t index, float value);
  virtual float normalisedToValue(std::int32_t index, float normalised);
  // The live value in units: the plain taper output (band gains unscaled, band frequencies unshifted).
  virtual float getParameterValue(std::int32_t index);
  virtual void getParameterDisplayText(std::int32_t index, char* text, bool asNote);
  virtual void getParameterDisplayForValue(std::int32_t index, float normalised, char* text, bool asNote);
  virtual std::int32_t getParameterNumSteps(std::int32_t index);
  virtual std::int32_t getParameterStepDivisor(std::int32_t index);
  virtual bool isParameterSwitch(std::int32_t index);
  // Field 0..9 of a band parameter and its band 0..31; -1 outside the band parameters.
  virtual std::int32_t getBandParameterKind(std::int32_t index);
  virtual std::int32_t getBandOfParameter(std::int32_t index);

  // The subtype names of a filter-model band type and their count; null and 0 for types without any.
  static const char* const* getSubtypeNames(std::int32_t bandType, std::int32_t* count);

 protected:
  static bool isParameterIndex(std::int32_t index) { return index >= 0 && index < kNumParams; }
  // The record of a valid index.
  ParameterRecord& record(std::int32_t index) { return parameters_[static_cast<std::size_t>(index)]; }
  const ParameterRecord& record(std::int32_t index) const {
    return parameters_[static_cast<std::size_t>(index)];
  }

  // Stores a normalised value in the live table and recomputes the value in units with the plain taper.
  void storeLiveParameter(std::int32_t index, float normalised);

 private:
  std::array<ParameterRecord, kNumParams> parameters_;
};
