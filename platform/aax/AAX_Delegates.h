/*
 * Converts parameter values between units, the normalised 0..1 scale and text, behind abstract
 * interfaces whose Clone copies a delegate without the caller knowing its concrete type. The
 * linear taper passes both the result of NormalizedToReal and the input of RealToNormalized
 * through ConstrainRealValue, so the two directions share one rounding and clamping rule. The
 * binary classes treat a value equal to T(false) as off and everything else as on.
 */
#pragma once
// Taper delegates (normalised 0..1 <-> value in units) and display delegates (value -> text) of a parameter.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/aax/AAX_Types.h"

template <typename T>
class AAX_ITaperDelegate {
 public:
  virtual ~AAX_ITaperDelegate() = default;
  virtual std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const = 0;
  virtual T GetMinimumValue() const = 0;
  virtual T GetMaximumValue() const = 0;
  virtual T ConstrainRealValue(T value) const = 0;
  // The normalised value is clamped to 0..1 first.
  virtual T NormalizedToReal(double normalised) const = 0;
  virtual double RealToNormalized(T value) const = 0;
};

// Linear between minimum and maximum. A RealPrecision above 0 rounds values in units to multiples of
// 1 / RealPrecision; 0 keeps them as they are.
template <typename T, int32_t RealPrecision = 0>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T> {
 public:
  // The bounds are kept as given and may run downwards: with minimum 10 and maximum 0, a
  // normalised 0.25 gives 7.5 for a floating-point T.
  AAX_CLinearTaperDelegate(T minimum = T(0), T maximum = T(1)) : minimum_(minimum), maximum_(maximum) {}
  std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override {
    return std::make_unique<AAX_CLinearTaperDelegate>(*this);
  }
  T GetMinimumValue() const override { return minimum_; }
  T GetMaximumValue() const override { return maximum_; }
  T ConstrainRealValue(T value) const override {
    // std::clamp needs its low bound not to exceed the high one, so a reversed range is put in
    // order first.
    const T low = std::min(minimum_, maximum_), high = std::max(minimum_, maximum_);
    // Rounding comes before the clamp so that an off-step bound still holds: with precision 10 and
    // maximum 0.75, the value 0.75 rounds to 0.8 and is clamped back to 0.75.
    if constexpr (RealPrecision > 0)
      value = static_cast<T>(std::round(value * RealPrecision) / RealPrecision);
    return std::clamp(value, low, high);
  }
  T NormalizedToReal(double normalised) const override {
    normalised = std::clamp(normalised, 0.0, 1.0);
    return ConstrainRealValue(static_cast<T>(minimum_ + normalised * (double(maximum_) - double(minimum_))));
  }
  double RealToNormalized(T value) const override {
    // Equal bounds would make the division below 0 / 0.
    if (maximum_ == minimum_) return 0.0;
    value = ConstrainRealValue(value);
    return (double(value) - double(minimum_)) / (double(maximum_) - double(minimum_));
  }

 private:
  T minimum_, maximum_;
};

// Two states: normalised values from 0.5 up are true.
template <typename T>
class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<T> {
 public:
  std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override {
    return std::make_unique<AAX_CBinaryTaperDelegate>(*this);
  }
  T GetMinimumValue() const override { return T(false); }
  T GetMaximumValue() const override { return T(true); }
  T ConstrainRealValue(T value) const override { return T(value != T(false)); }
  T NormalizedToReal(double normalised) const override { return T(normalised >= 0.5); }
  double RealToNormalized(T value) const override { return value != T(false) ? 1.0 : 0.0; }
};

template <typename T>
class AAX_IDisplayDelegate {
 public:
  virtual ~AAX_IDisplayDelegate() = default;
  virtual std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const = 0;
  virtual bool ValueToString(T value, AAX_CString* text) const = 0;
  // A delegate may shorten its text to fit maxChars.
  virtual bool ValueToString(T value, int32_t maxChars, AAX_CString* text) const = 0;
  // False when the text does not name a value (value untouched).
  virtual bool StringToValue(const AAX_CString& text, T* value) const = 0;
};

// One text for each state.
template <typename T>
class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<T> {
 public:
  AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText)
      : false_(falseText), true_(trueText) {}
  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override {
    return std::make_unique<AAX_CBinaryDisplayDelegate>(*this);
  }
  bool ValueToString(T value, AAX_CString* text) const override {
    if (!text) return false;
    *text = value != T(false) ? true_ : false_;
    return true;
  }
  bool ValueToString(T value, int32_t maxChars, AAX_CString* text) const override {
    // The shorter overload turns away a null text before it is used below.
    if (!ValueToString(value, text)) return false;
    // The limit counts bytes, and a negative one leaves the text whole. A shortened text may not
    // convert back, since StringToValue compares whole texts.
    if (maxChars >= 0 && text->Length() > static_cast<uint32_t>(maxChars))
      text->Set(text->str().substr(0, maxChars));
    return true;
  }
  bool StringToValue(const AAX_CString& text, T* value) const override {
    if (!value) return false;
    // The match is exact, including case; if both texts are the same, true wins.
    if (text == true_) {
      *value = T(true);
      return true;
    }
    if (text == false_) {
      *value = T(false);
      return true;
    }
    return false;
  }

 private:
  AAX_CString false_, true_;
};
