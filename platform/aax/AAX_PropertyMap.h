#pragma once
// Property maps: the integer properties that describe a component, a meter or an effect.
#include <cstdint>
#include <map>

#include "platform/aax/AAX_Types.h"

class AAX_IPropertyMap {
 public:
  virtual ~AAX_IPropertyMap() = default;
  // Adds or replaces the property; answers true.
  virtual bool AddProperty(AAX_EProperty property, int32_t value) = 0;
  // Answers false (value untouched) when the property is not in the map.
  virtual bool GetProperty(AAX_EProperty property, int32_t* value) const = 0;
};

class AAX_CPropertyMap final : public AAX_IPropertyMap {
 public:
  bool AddProperty(AAX_EProperty property, int32_t value) override {
    values_[property] = value;
    return true;
  }
  bool GetProperty(AAX_EProperty property, int32_t* value) const override {
    const auto found = values_.find(property);
    if (found == values_.end() || !value) return false;
    *value = found->second;
    return true;
  }
  const std::map<AAX_EProperty, int32_t>& values() const { return values_; }
  bool empty() const { return values_.empty(); }
  bool operator==(const AAX_CPropertyMap& other) const { return values_ == other.values_; }

 private:
  std::map<AAX_EProperty, int32_t> values_;
};
