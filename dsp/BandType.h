#pragma once
// The kinds of band, as the band models, the filter families and the designs name them. Plain values,
// no state.

#include <cstdint>

// The effect's band parameter numbers them differently; it maps onto these.
enum BandType : int32_t {
  kBandFlat = 0,
  kBandHighPass = 1,
  kBandLowShelf = 2,
  kBandPeak = 3,
  kBandNotch = 4,
  kBandHighShelf = 5,
  kBandLowPass = 6,
  kBandBandPass = 7,
  kBandAllPass = 8,
};
