#pragma once
// Analog sections of low and high shelves. QVN, First Order and Tilt are normalised (corner at s = 1);
// the circuit models are built from component values at the band frequency and end normalised too.

#include "dsp/BandType.h"
#include "dsp/Sections.h"

// The subtypes of shelf bands, in the order of their name table.
enum ShelfSubtype : int32_t {
  kShelfQvn = 0,
  kShelf4kg = 1,
  kShelf110 = 2,
  kShelf550 = 3,
  kShelfPultecBoost = 4,
  kShelfPultecCut = 5,
  kShelfFirstOrder = 6,
  kShelfTilt = 7,
};

// Sections of a low (kBandLowShelf) or high (kBandHighShelf) shelf; returns the count (1 or 2). Any
// other subtype is one unity section.
int buildShelfPrototype(AnalogSection* out, int32_t type, int32_t subtype, double gainDb, double frequency,
                        double q, double shift);

void buildShelfQvn(AnalogSection* out, bool high, double gainDb, double q, double shift);
// One section (high) or two (low).
int buildShelf4kg(AnalogSection* out, bool high, double gainDb, double frequency);
int buildShelf110(AnalogSection* out, bool high, double gainDb, double frequency);
void buildShelf110High(AnalogSection* out, double frequency, double gainDb);
void buildShelf110Low(AnalogSection* out, double frequency, double gainDb);
void buildShelf550(AnalogSection* out, bool high, double gainDb, double frequency);
void buildShelfPultecBoost(AnalogSection* out, bool high, double frequency, double q, double gainDb,
                           double shift);
void buildShelfFirstOrder(AnalogSection* out, bool high, double gainDb);
void buildShelfTilt(AnalogSection* out, bool high, double gainDb);

// The passive circuit sections, in physical units (s in rad/s); amounts are clamped to 0..1.
void buildPultecHighBoost(AnalogSection* out, double boost, double bandwidth, double frequency);
void buildPultecHighCut(AnalogSection* out, double cut, double frequency);
void buildPultecLowShelf(AnalogSection* out, double boost, double cut, double frequency);
