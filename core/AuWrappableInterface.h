#pragma once
// The face a host adapter uses to ask an effect for parameter defaults without knowing its class.
#include <cstdint>

class AuWrappableInterface {
 public:
  virtual ~AuWrappableInterface() = default;
  // The normalised default of a parameter; 0 for an index out of range.
  virtual float getParameterDefault(std::int32_t index) = 0;
};
