#pragma once
// One band of the equaliser on one channel: its settings, change tracking and analog prototype. The
// digital realisation (processing, coefficients, design) is supplied by derived classes. The section
// records and their evaluation live below it (Sections.h), reachable through this header.

#include <cstdint>

#include "dsp/BandType.h"
#include "dsp/Sections.h"

// The controls a band uses (answered by EQ::getControlFlags).
enum BandControlFlag : uint32_t {
  kBandControlGain = 0x1,
  kBandControlFrequency = 0x2,
  kBandControlQ = 0x4,
  kBandControlExtra = 0x8,  // the band's Shift parameter, labelled by EQ::getExtraLabel
  kBandControlSlope = 0x10,
};
using BandControlFlags = uint32_t;

class EQ {
 public:
  EQ();
  virtual ~EQ();

  EQ(const EQ&) = delete;
  EQ& operator=(const EQ&) = delete;

  virtual void setSampleRate(float hz);
  virtual void setBypass(int32_t value);
  virtual void setType(int32_t value);
  virtual void setSubtype(int32_t value);
  virtual bool setFrequency(float hz);
  virtual void setOrder(int32_t value);
  virtual bool setGain(float dB);
  virtual bool setQ(float value);
  virtual bool setShift(float value);
  virtual bool setPhase(float value);
  virtual void setParallel(bool value);

  virtual int32_t getBypass() const { return bypass; }
  virtual int32_t getType() const { return type; }
  virtual int32_t getSubtype() const { return subtype; }
  virtual float getFrequency() const { return frequency; }
  virtual int32_t getOrder() const { return order; }
  virtual float getGain() const { return gain; }
  virtual float getQ() const { return q; }
  virtual float getShift() const { return shift; }
  virtual float getPhase() const { return phase; }
  virtual bool isParallel() const { return parallel; }

  virtual int32_t isFlat() const { return flat; }
  // Leaves dirty alone: the bank copies one channel's design to the band's other channels.
  virtual void setFlat(int32_t value) { flat = value; }
  virtual bool isDirty() const { return dirty; }

  virtual float getTrueQ() const;
  virtual BandControlFlags getControlFlags() const;
  virtual const char* getExtraLabel() const;

  virtual void resetState() = 0;
  virtual void setUnity(bool immediate) = 0;
  virtual void processDouble(double* samples, int32_t count) = 0;
  virtual void processFloat(float* samples, int32_t count) = 0;
  virtual int32_t getCoefficients(BiquadSection* out) const = 0;
  virtual double getDigitalMagnitude(double hz) const = 0;
  virtual void getDigitalResponse(double hz, double* re, double* im) const = 0;
  virtual void setCoefficients(const BiquadSection* sections, int32_t count) = 0;
  virtual void design() = 0;

  // Builds the band's prototype into `out`, scaled to the band frequency. Without `force` a bypassed band
  // answers one unity section; the views force so that a bypassed band still shows its curve.
  void computePrototype(AnalogPrototype& out, bool force) const;
  // Whether a design realises H − 1 for a parallel branch rather than H: a band filter used on its own
  // follows its parallel flag; the bank's filters never do (BankFilter.h).
  virtual bool designsForParallelBranch() const { return parallel; }

  // |H(j·f)| of a freshly built prototype.
  double getAnalogMagnitude(double hz, bool force) const;
  // Sum of the sections' phases in radians (each in (−π, π], not unwrapped), prototype built unforced.
  double getAnalogPhase(double hz) const;

  // The curves over `count` frequencies in one call, each value what the per-frequency query answers.
  // Analogue: one prototype (forced or not, as computePrototype) for all of them; magnitude or phase may
  // be null. Digital, from the newest design: getDigitalMagnitude and getDigitalResponse per frequency
  // unless a realisation evaluates its sections over the grid's terms; magnitude or response may be null.
  void getAnalogCurves(const double* hz, int count, bool force, double* magnitude, double* phase) const;
  virtual void getDigitalCurves(const FrequencyGrid& grid, double* magnitude,
                                std::complex<double>* response) const;

 protected:
  int32_t type;
  int32_t subtype;
  bool dirty;
  int32_t order;
  int32_t bypass;
  int32_t flat;
  float frequency;
  float gain;
  float q;
  float shift;
  float phase;
  float sampleRate;
  bool parallel;
  AnalogPrototype prototype;
  bool prototypeChanged;
};
