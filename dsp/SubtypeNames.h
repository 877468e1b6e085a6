#pragma once
// The names of the band subtypes, indexed by a band's 0-based subtype. Menus, band panels and parameter
// texts read them; nothing writes them.

constexpr int kPeakSubtypeCount = 14;
constexpr int kPassSubtypeCount = 10;
constexpr int kShelfSubtypeCount = 8;

// Peak and band-pass bands.
extern const char* const PeakSubtypeNames[kPeakSubtypeCount];
// High-pass and low-pass bands.
extern const char* const PassSubtypeNames[kPassSubtypeCount];
// Low and high shelves.
extern const char* const ShelfSubtypeNames[kShelfSubtypeCount];

// The name table of a filter-model band type (1 and 6 pass, 2 and 5 shelf, 3 peak) and its length;
// null with count 0 for any other type.
const char* const* subtypeNamesForBandType(int bandType, int* count);
