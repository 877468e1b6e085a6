/*
 * Compares the array of parameter definitions with a table written out by hand, then tests the two
 * taper functions that map a value to its normalised form and back. Rows for the first channel and
 * the first band stand for their whole families and are repeated with the number in the name
 * changed. The taper tests call applyTaper and invertTaper with explicit ranges and kind numbers,
 * covering round trips, the edges of stepped kinds, clamping, NaN, unknown kinds and a range of
 * one point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "core/Parameters.h"

namespace {

// One expected record. The index is the position in ParameterDefinitions, and taper is the kind
// number that the taper functions take.
struct DefinitionRow {
  int index;
  const char* name;
  const char* label;
  float minimum;
  float maximum;
  float defaultValue;
  int taper;
  double normalisedDefault;  // as given, rounded to 8 digits
};

// The global parameters, channel 1 and band 1 as written in the parameter tables.
const DefinitionRow kRows[] = {
    {0, "Bypass", "On/Off", 0, 1, 0, 6, 0},
    {1, "Gain", "dB", -36, 36, 0, 0, 0.5},
    {2, "Scale", "dB", -36, 36, 18, 0, 0.75},
    {3, "Shift", "%", 50, 200, 100, 1, 0.5},
    {4, "Mode", "IIR/FIR", 0, 1, 0, 4, 0},
    {5, "Parallel", "Off,Peaks,Shelves", 0, 2, 0, 4, 0},
    {6, "A/B", "", 0, 7, 0, 4, 0},
    {7, "IRLength", "Samples", 0, 8, 3, 4, 0.33333334},
    {8, "IRWindow", "", 0, 15, 10, 4, 0.625},
    {9, "IRWindowParam", "", 0, 1, 0.5f, 0, 0.5},
    {10, "IRPhase", "", 0, 7, 4, 4, 0.5},
    {11, "IRPad", "", 0, 3, 0, 4, 0},
    {12, "D+Len", "Samples", 0, 6, 0, 4, 0},
    {13, "MS State", "", 0, 15, 8, 4, 0.5},
    {14, "Channel 1 Level", "Level", 0, 8, 1, 3, 0.5},
    {15, "Channel 1 Phase", "Norm/Inv", 0, 1, 0, 6, 0},
    {16, "Channel 1 Mute", "Off/On", 0, 1, 0, 6, 0},
    {17, "Channel 1 Solo", "Off/On", 0, 1, 0, 6, 0},
    {46, "Band1 State", "Off/Byp/On", 0, 2, 0, 4, 0},
    {47, "Band1 Groups", "", 0, 255, 255, 4, 0.99609375},
    {48, "Band1 Type", "Peak/HPF/LSh/HSh/LPF/Notch", 1, 6, 1, 4, 0},
    {49, "Band1 Subtype", "", 1, 32, 1, 4, 0},
    {50, "Band1 Gain", "dB", -1, 1, 0, 0, 0.5},
    {51, "Band1 Frequency", "Hz", 10, 22000, 80, 1, 0.27019024},
    {52, "Band1 Q", "Q", 0.1f, 50, 0.707f, 1, 0.31471983},
    {53, "Band1 Shift", "%", -100, 100, 0, 0, 0.5},
    {54, "Band1 Slope", "dB", 6, 48, 18, 5, 0.27906978},
    {55, "Band1 Phase", "%", -100, 100, 0, 0, 0.5},
};

// The name comes separately because a family row is checked against records whose names carry
// other numbers.
void expectRecord(const ParameterRecord& r, const DefinitionRow& row, const std::string& name) {
  EXPECT_EQ(std::string(r.name), name);
  EXPECT_STREQ(r.label, row.label) << name;
  EXPECT_EQ(r.minimum, row.minimum) << name;
  EXPECT_EQ(r.maximum, row.maximum) << name;
  EXPECT_EQ(r.value, row.defaultValue) << name;
  EXPECT_EQ(r.taper, row.taper) << name;
  // The table gives eight digits, so half a unit of the eighth is allowed. The next check is
  // exact: the stored normalised default must be the very float that invertTaper gives.
  EXPECT_NEAR(double(r.normalised), row.normalisedDefault, 0.5e-8) << name;
  EXPECT_EQ(r.normalised, invertTaper(r.value, r.minimum, r.maximum, r.taper)) << name;
}

// The name of a family row with its number in place of the 1 ("Band1 Q" -> "Band17 Q").
std::string renumber(const char* name, int number) {
  std::string s(name);
  // Replaces the first 1 in the name, so the name must contain one, and it must be the family
  // number.
  const size_t one = s.find('1');
  return s.substr(0, one) + std::to_string(number) + s.substr(one + 1);
}

}  // namespace

TEST(ParameterDefinitions, MatchTheTablesForEveryParameter) {
  // The count is 14 global parameters, 8 channels of 4 and 32 bands of 10: 14 + 32 + 320 = 366. It
  // is asserted first because the indexing below relies on it.
  ASSERT_EQ(ParameterDefinitions.size(), 366);
  for (const DefinitionRow& row : kRows) {
    if (row.index < kFirstChannelParam) {
      expectRecord(ParameterDefinitions[row.index], row, row.name);
    } else if (row.index < kFirstBandParam) {
      const int field = row.index - kFirstChannelParam;
      for (int c = 0; c < kMaxChannels; ++c)
        expectRecord(ParameterDefinitions[channelParam(c, field)], row, renumber(row.name, c + 1));
    } else {
      // Row 51, for instance, is field 51 - 46 = 5, and it is compared with that field of every
      // band.
      const int field = row.index - kFirstBandParam;
      for (int b = 0; b < kMaxBands; ++b)
        expectRecord(ParameterDefinitions[bandParam(b, field)], row, renumber(row.name, b + 1));
    }
  }
  EXPECT_STREQ(ParameterDefinitions[365].name, "Band32 Phase");
  EXPECT_STREQ(ParameterDefinitions[45].name, "Channel 8 Solo");
}

namespace {

struct TaperRange {
  int kind;
  float minimum;
  float maximum;
};

}  // namespace

TEST(Tapers, RoundTripEveryKindOverItsRange) {
  // Continuous kinds: any value in range comes back from its normalised form.
  const TaperRange continuous[] = {{0, -36, 36}, {0, -1, 1}, {1, 10, 22000}, {1, 0.1f, 50}, {1, 50, 200},
                                   {2, 0, 100},  {3, 0, 8},  {8, -24, 24},   {8, 0, 10}};
  for (const TaperRange& t : continuous) {
    for (int i = 0; i <= 200; ++i) {
      const float v = t.minimum + (t.maximum - t.minimum) * float(i) / 200.0f;
      const float n = invertTaper(v, t.minimum, t.maximum, t.kind);
      EXPECT_GE(n, 0.0f);
      EXPECT_LE(n, 1.0f);
      const float back = applyTaper(n, t.minimum, t.maximum, t.kind);
      // The tolerance grows with the value above 1 and stays fixed below it: 0.044 at 22000, but
      // 2e-6 at 0.1.
      EXPECT_NEAR(back, v, 2e-6f * std::fmax(1.0f, std::fabs(v))) << "kind " << t.kind << " v " << v;
    }
  }
  // Stepped kinds: every reachable value comes back exactly.
  const TaperRange stepped[] = {{4, 0, 1}, {4, 0, 255}, {4, 1, 6}, {4, 1, 32}, {4, 0, 15}, {4, -5, 5}};
  for (const TaperRange& t : stepped)
    for (int k = int(t.minimum); k <= int(t.maximum); ++k)
      EXPECT_EQ(applyTaper(invertTaper(float(k), t.minimum, t.maximum, 4), t.minimum, t.maximum, 4), float(k))
          << k;
  // Kind 5 is tried only at multiples of 6 and kind 7 only at multiples of 12, because these are
  // the values they can return.
  for (int v = 6; v <= 48; v += 6)
    EXPECT_EQ(applyTaper(invertTaper(float(v), 6, 48, 5), 6, 48, 5), float(v)) << v;
  for (int v = 0; v <= 120; v += 12)
    EXPECT_EQ(applyTaper(invertTaper(float(v), 0, 127, 7), 0, 127, 7), float(v)) << v;
  for (float v : {0.0f, 1.0f}) EXPECT_EQ(applyTaper(invertTaper(v, 0, 1, 6), 0, 1, 6), v);
  for (int e = 0; e <= 8; ++e) {
    const float v = 1024.0f * float(1 << e);
    EXPECT_EQ(applyTaper(invertTaper(v, 1024, 262144, 9), 1024, 262144, 9), v) << v;
  }
}

TEST(Tapers, IntegerCellsAndTheirGuard) {
  // k / (b - a + 1) sits on the lower edge of its cell; the guard keeps floor from dropping a cell.
  for (int span : {1, 2, 5, 6, 7, 8, 15, 31, 255}) {
    for (int k = 0; k <= span; ++k) {
      // With a span of 6, k = 3 gives 3/7. Rounding in float may leave 3/7 times 7 just under 3,
      // and a bare floor would then answer 2.
      const float n = float(k) / float(span + 1);
      EXPECT_EQ(applyTaper(n, 0, float(span), 4), float(k)) << k << "/" << span + 1;
    }
  }
  // n = 1 gives b + 1, clamped to b.
  EXPECT_EQ(applyTaper(1.0f, 1, 6, 4), 6.0f);
  // Band type: 0.9999 and 1.0 are notch, 5/6 is notch, 4/6 low-pass.
  EXPECT_EQ(applyTaper(0.9999f, 1, 6, 4), 6.0f);
  // Over 1 to 6 there are six cells, so 5/6 gives 1 + 5 = 6 and 4/6 gives 1 + 4 = 5.
  EXPECT_EQ(applyTaper(5.0f / 6.0f, 1, 6, 4), 6.0f);
  EXPECT_EQ(applyTaper(4.0f / 6.0f, 1, 6, 4), 5.0f);
}

TEST(Tapers, SwitchOnlyAtExactlyOne) {
  EXPECT_EQ(applyTaper(1.0f, 0, 1, 6), 1.0f);
  EXPECT_EQ(applyTaper(1.5f, 0, 1, 6), 1.0f);
  // nextafter gives the largest float below 1, so not even the smallest step down may switch on.
  for (float n : {0.0f, 0.5f, 0.999f, std::nextafter(1.0f, 0.0f), -3.0f})
    EXPECT_EQ(applyTaper(n, 0, 1, 6), 0.0f) << n;
}

TEST(Tapers, SlopeTakesOnlyMultiplesOfSix) {
  std::set<float> seen;
  for (int i = 0; i <= 10000; ++i) seen.insert(applyTaper(float(i) / 10000.0f, 6, 48, 5));
  // Equality of the sets demands both that no other value appears and that each of the eight is
  // reached.
  EXPECT_EQ(seen, (std::set<float>{6, 12, 18, 24, 30, 36, 42, 48}));
}

TEST(Tapers, ClampBothWaysAndRefuseUnknownKinds) {
  // Kind 7 ends at 120 here, a multiple of 12, so that the top of the range is itself a step.
  const TaperRange ranges[] = {{0, -36, 36}, {1, 10, 22000}, {2, 0, 100}, {3, 0, 8},    {4, 1, 6},
                               {5, 6, 48},   {6, 0, 1},      {7, 0, 120}, {8, -24, 24}, {9, 1024, 262144}};
  for (const TaperRange& t : ranges) {
    const float a = t.minimum, b = t.maximum;
    const int kind = t.kind;
    EXPECT_EQ(applyTaper(1.2f, a, b, kind), b) << kind;
    EXPECT_EQ(applyTaper(-0.5f, a, b, kind), a) << kind;
    // Compared with the inverse of b and not with 1, because for stepped kinds the top value lies
    // below 1.
    EXPECT_EQ(invertTaper(b + 1000.0f, a, b, kind), invertTaper(b, a, b, kind)) << kind;
    EXPECT_EQ(invertTaper(a - 50.0f, a, b, kind), 0.0f) << kind;
    // NaN may give any value inside the range; a NaN result would fail both comparisons.
    const float n = applyTaper(std::nanf(""), a, b, kind);
    EXPECT_GE(n, a) << kind;
    EXPECT_LE(n, b) << kind;
    const float back = invertTaper(std::nanf(""), a, b, kind);
    EXPECT_GE(back, 0.0f) << kind;
    EXPECT_LE(back, 1.0f) << kind;
  }
  // Continuous kinds reach exactly 1 at the top; the cells of the stepped kinds stop below it.
  EXPECT_EQ(invertTaper(22000, 10, 22000, 1), 1.0f);
  // The six cells each span 1/6, and the value 6 sits at the lower edge of the last: (6 - 1) / 6.
  EXPECT_EQ(invertTaper(6, 1, 6, 4), 5.0f / 6.0f);
  // An unknown kind answers 0 both ways, whatever the input.
  for (int kind : {-1, 10, 1000}) {
    EXPECT_EQ(applyTaper(0.5f, 0, 10, kind), 0.0f);
    EXPECT_EQ(invertTaper(5.0f, 0, 10, kind), 0.0f);
  }
  // A range of one point answers its only value, and a normalised 0 for it, rather than NaN.
  EXPECT_EQ(applyTaper(0.7f, 3, 3, 0), 3.0f);
  EXPECT_EQ(invertTaper(3.0f, 3, 3, 0), 0.0f);
}
