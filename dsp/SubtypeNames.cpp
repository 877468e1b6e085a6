/*
 * Holds the subtype names and picks a table by band type; an entry's position is the subtype
 * number, so reordering a table relabels bands.
 */
#include "dsp/SubtypeNames.h"

const char* const PeakSubtypeNames[kPeakSubtypeCount] = {
    "QVN", "4kg", "Ox1", "Ox2", "Ox3", "Ox4", "110", "550", "88", "32", "EE", "FlatTop", "Butterworth", "250"};

const char* const PassSubtypeNames[kPassSubtypeCount] = {
    "QVN",    "Coincident", "Butterworth", "Chebyshev", "Bessel",
    "Critical", "Legendre", "Elliptic",    "Allpass",   "Harmonics"};

// Must follow ShelfSubtype: number 4 is kShelfPultecBoost, here Pultec Boost.
const char* const ShelfSubtypeNames[kShelfSubtypeCount] = {
    "QVN", "4kg", "110", "550", "Pultec Boost", "Pultec Cut", "First Order", "Tilt"};

const char* const* subtypeNamesForBandType(int bandType, int* count) {
  const char* const* names = nullptr;
  int n = 0;
  switch (bandType) {
    case 1:
    case 6:
      names = PassSubtypeNames;
      n = kPassSubtypeCount;
      break;
    case 2:
    case 5:
      names = ShelfSubtypeNames;
      n = kShelfSubtypeCount;
      break;
    case 3:
      names = PeakSubtypeNames;
      n = kPeakSubtypeCount;
      break;
    default:
      break;
  }
  // An unknown type writes 0 beside the null table, so a loop over count stays empty.
  if (count) *count = n;
  return names;
}
