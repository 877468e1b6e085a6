#pragma once
// One parameter of an effect: identifier, name, value (kept in units, shown normalised to the host), taper,
// display delegate, steps and type. Values reach it two ways: UpdateNormalizedValue stores (the host's
// answer), SetNormalizedValue asks the host through the automation delegate, which answers later with an
// update. Stored values are atomic, as hosts read them on threads of their own.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/aax/AAX_Delegates.h"
#include "platform/aax/AAX_Host.h"
#include "platform/aax/AAX_Types.h"

class AAX_IParameter {
 public:
  virtual ~AAX_IParameter() = default;
  virtual AAX_CParamID Identifier() const = 0;
  virtual const AAX_CString& Name() const = 0;
  virtual bool Automatable() const = 0;
  virtual uint32_t GetNumberOfSteps() const = 0;
  virtual void SetNumberOfSteps(uint32_t steps) = 0;
  virtual AAX_EParameterType GetType() const = 0;
  virtual void SetType(AAX_EParameterType type) = 0;

  virtual double GetNormalizedValue() const = 0;
  virtual double GetNormalizedDefaultValue() const = 0;
  // Stores the value (clamped by the taper; a value that is not a number is ignored).
  virtual void UpdateNormalizedValue(double normalised) = 0;
  // Asks the host for the value through the automation delegate; without one (or for a parameter that is
  // not automatable) stores it at once.
  virtual AAX_Result SetNormalizedValue(double normalised) = 0;
  virtual AAX_Result Touch() = 0;
  virtual AAX_Result Release() = 0;
  virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;

  virtual bool GetValueString(int32_t maxChars, AAX_CString* text) const = 0;
  virtual bool GetNormalizedValueString(double normalised, int32_t maxChars, AAX_CString* text) const = 0;
  virtual bool GetValueAsFloat(float* value) const = 0;
  virtual bool GetValueAsBool(bool* value) const = 0;
};

template <typename T>
class AAX_CParameter final : public AAX_IParameter {
 public:
  AAX_CParameter(AAX_CParamID id, const AAX_CString& name, T defaultValue, const AAX_ITaperDelegate<T>& taper,
                 const AAX_IDisplayDelegate<T>& display, bool automatable)
      : id_(id ? id : ""),
        name_(name),
        taper_(taper.Clone()),
        display_(display.Clone()),
        automatable_(automatable),
        default_(taper_->ConstrainRealValue(defaultValue)),
        value_(default_) {}

  AAX_CParamID Identifier() const override { return id_.c_str(); }
  const AAX_CString& Name() const override { return name_; }
  bool Automatable() const override { return automatable_; }
  uint32_t GetNumberOfSteps() const override { return steps_; }
  void SetNumberOfSteps(uint32_t steps) override { steps_ = steps; }
  AAX_EParameterType GetType() const override { return type_; }
  void SetType(AAX_EParameterType type) override { type_ = type; }

  T GetValue() const { return value_.load(std::memory_order_relaxed); }
  const AAX_ITaperDelegate<T>& Taper() const { return *taper_; }
  const AAX_IDisplayDelegate<T>& Display() const { return *display_; }

  double GetNormalizedValue() const override { return taper_->RealToNormalized(GetValue()); }
  double GetNormalizedDefaultValue() const override { return taper_->RealToNormalized(default_); }
  void UpdateNormalizedValue(double normalised) override {
    if (std::isnan(normalised)) return;
    value_.store(taper_->NormalizedToReal(normalised), std::memory_order_relaxed);
  }
  AAX_Result SetNormalizedValue(double normalised) override {
    if (std::isnan(normalised)) return AAX_ERROR_UNSUPPORTED;
    if (!automation_ || !automatable_) {
      UpdateNormalizedValue(normalised);
      return AAX_SUCCESS;
    }
    return automation_->PostSetValueRequest(Identifier(), std::clamp(normalised, 0.0, 1.0));
  }
  AAX_Result Touch() override {
    return automation_ && automatable_ ? automation_->PostTouchRequest(Identifier()) : AAX_SUCCESS;
  }
  AAX_Result Release() override {
    return automation_ && automatable_ ? automation_->PostReleaseRequest(Identifier()) : AAX_SUCCESS;
  }
  void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override { automation_ = delegate; }

  bool GetValueString(int32_t maxChars, AAX_CString* text) const override {
    return text && display_->ValueToString(GetValue(), maxChars, text);
  }
  bool GetNormalizedValueString(double normalised, int32_t maxChars, AAX_CString* text) const override {
    return text && !std::isnan(normalised) &&
           display_->ValueToString(taper_->NormalizedToReal(normalised), maxChars, text);
  }
  bool GetValueAsFloat(float* value) const override {
    if constexpr (std::is_same_v<T, bool>) return false;
    if (!value) return false;
    *value = static_cast<float>(GetValue());
    return true;
  }
  bool GetValueAsBool(bool* value) const override {
    if constexpr (!std::is_same_v<T, bool>) return false;
    if (!value) return false;
    *value = static_cast<bool>(GetValue());
    return true;
  }

 private:
  std::string id_;
  AAX_CString name_;
  std::unique_ptr<AAX_ITaperDelegate<T>> taper_;
  std::unique_ptr<AAX_IDisplayDelegate<T>> display_;
  bool automatable_;
  T default_;
  std::atomic<T> value_;
  uint32_t steps_ = 0;
  AAX_EParameterType type_ = AAX_EParameterType::Continuous;
  AAX_IAutomationDelegate* automation_ = nullptr;
};
