#pragma once
// Normalised low-pass prototypes of the high-pass and low-pass families (corner at s = 1), the high-pass
// transform and the spreading of a band gain over the sections. A prototype of order n has n / 2
// second-order sections followed, for odd n, by one first-order section.

#include "dsp/BandType.h"
#include "dsp/Sections.h"

constexpr int kMaxPassOrder = 8;

// The subtypes of high-pass and low-pass bands, in the order of their name table.
enum PassFamily : int32_t {
  kPassQvn = 0,
  kPassCoincident = 1,
  kPassButterworth = 2,
  kPassChebyshev = 3,
  kPassBessel = 4,
  kPassCritical = 5,
  kPassLegendre = 6,
  kPassElliptic = 7,
  kPassAllpass = 8,
  kPassHarmonics = 9,
};

// The family's prototype for a band of `type` (kBandHighPass turns it into a high-pass) and returns the
// section count, (order + 1) / 2. The order is clamped to 1..8 so the result always fits four sections.
// An unknown subtype gives one unity section and 1.
int buildPassPrototype(AnalogSection* out, int32_t type, int32_t subtype, double q, int32_t order,
                       double gainDb);

// Each family writes (order + 1) / 2 sections; `order` must be 1..8. The Q is a pole Q for QVN, Allpass
// and Harmonics and a passband ripple in dB for Chebyshev and Elliptic.
void buildPassQvn(AnalogSection* out, int order, double q);
void buildPassCoincident(AnalogSection* out, int order);
void buildPassButterworth(AnalogSection* out, int order);
void buildPassChebyshev(AnalogSection* out, int order, double rippleDb);
void buildPassBessel(AnalogSection* out, int order);
void buildPassCritical(AnalogSection* out, int order);
void buildPassLegendre(AnalogSection* out, int order);
void buildPassElliptic(AnalogSection* out, int order, double rippleDb);
void buildPassAllpass(AnalogSection* out, int order, double q);
void buildPassHarmonics(AnalogSection* out, int order, double q);

// Substitutes 1/s for s: second-order sections swap b2/b0 and a2/a0, first-order ones b2/b1 and a2/a1.
void lowpassToHighpass(int order, AnalogSection* sections);

// Multiplies the numerators of the second-order sections by equal shares of the gain; a first-order
// section carries none, and nothing changes at 0 dB or without a second-order section.
void spreadGainOverSections(int order, AnalogSection* sections, double gainDb);
