#pragma once
// Display texts of an effect parameter for the host: the effect's own text for a normalised value, so the
// host shows what the editor shows.
#include <cstdint>
#include <memory>

#include "core/PlugBase.h"
#include "platform/aax/AAX_Delegates.h"

template <typename T>
class AAXWrap_DisplayDelegate;

template <>
class AAXWrap_DisplayDelegate<float> final : public AAX_IDisplayDelegate<float> {
 public:
  AAXWrap_DisplayDelegate(PlugBase* effect, std::int32_t index) : effect_(effect), index_(index) {}

  std::unique_ptr<AAX_IDisplayDelegate<float>> Clone() const override {
    return std::make_unique<AAXWrap_DisplayDelegate>(effect_, index_);
  }
  bool ValueToString(float value, AAX_CString* text) const override;
  // The effect's texts already fit every host field, and a shortened number would mislead.
  bool ValueToString(float value, std::int32_t /*maxChars*/, AAX_CString* text) const override {
    return ValueToString(value, text);
  }
  // Typed values would need the effect's parser; hosts get none.
  bool StringToValue(const AAX_CString& /*text*/, float* /*value*/) const override { return false; }

  std::int32_t index() const { return index_; }

 private:
  PlugBase* effect_;
  std::int32_t index_;
};
