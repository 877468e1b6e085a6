#pragma once
// Normalised analog sections of peak and band-pass bands (centre at s = 1): the bell with its
// gain-dependent bandwidth laws, and the peak models with a construction of their own.

#include "dsp/BandType.h"
#include "dsp/Sections.h"

// The subtypes of peak and band-pass bands, in the order of their name table.
enum PeakSubtype : int32_t {
  kPeakQvn = 0,
  kPeak4kg = 1,
  kPeakOx1 = 2,
  kPeakOx2 = 3,
  kPeakOx3 = 4,
  kPeakOx4 = 5,
  kPeak110 = 6,
  kPeak550 = 7,
  kPeak88 = 8,
  kPeak32 = 9,
  kPeakEE = 10,
  kPeakFlatTop = 11,
  kPeakButterworth = 12,
  kPeak250 = 13,
};

// Sections of a peak (kBandPeak) or band-pass (kBandBandPass) band; returns the count (1 or 2). A
// subtype without a model of its own, in range or not, is the bell with the band Q.
int buildPeakPrototype(AnalogSection* out, int32_t type, int32_t subtype, double gainDb, double q,
                       double shift);

// The effective Q of the bell for the amplitude g = 10^(gain/40) (the square root of the centre gain).
// `extra` is the QVN law's shape, 10^(−shift·0.12/20). "110" also replaces g. Subtypes without a law
// return q unchanged.
double peakQLaw(int32_t subtype, double& g, double q, double extra);

void buildPeak4kg(AnalogSection* out, double gainDb, double q);
void buildPeakFlatTop(AnalogSection* out, double gainDb, double q, double shift);
void buildPeakButterworth(AnalogSection* out, double gainDb, double q);
void buildPeak250(AnalogSection* out, double gainDb, double q);

// Position of a gain (−18..18 dB) and of a Q (0.1..50) on the circuit controls, clamped to 0..1.
double gainPosition(double gainDb);
double qPosition(double q);
