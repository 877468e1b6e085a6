#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dsp/ComplexMacKernel.h"
#include "dsp/CpuFeatures.h"

namespace {

std::vector<double> randomSpectrum(int bins, std::mt19937& rng) {
  // Magnitudes over many octaves, so that the sums round in every place.
  std::uniform_real_distribution<double> value(-1.0, 1.0), octave(-30.0, 30.0);
  std::vector<double> v(2 * bins);
  for (double& x : v) x = value(rng) * std::exp2(octave(rng));
  return v;
}

bool bitEqual(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

// Every build the CPU offers gives the one-lane sums to the bit: with and without a starting sum, in
// place, one partition and many, ranges that start and end off the vectors' edges.
TEST(ComplexMacKernel, EveryInstructionSetGivesTheOneLaneSums) {
  const CpuIsa available = cpuIsaAvailable();
  struct Case {
    int count, begin, end;
    bool base, inPlace;
  };
  const Case cases[] = {{1, 0, 64, false, false},  {1, 0, 8193, true, true},    {3, 5, 100, false, false},
                        {7, 1, 1000, true, false}, {30, 0, 1024, false, false}, {30, 513, 1026, true, true},
                        {2, 17, 18, false, false}, {5, 3, 11, true, false}};
  constexpr int kBins = 8200;
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + " bins " + std::to_string(c.begin) + "..." +
                 std::to_string(c.end) + (c.base ? " with base" : "") + (c.inPlace ? " in place" : ""));
    std::mt19937 rng(c.count * 1000 + c.begin);
    std::vector<std::vector<double>> z, h;
    std::vector<const double*> zp, hp;
    for (int m = 0; m < c.count; ++m) {
      z.push_back(randomSpectrum(kBins, rng));
      h.push_back(randomSpectrum(kBins, rng));
    }
    for (int m = 0; m < c.count; ++m) {
      zp.push_back(z[m].data());
      hp.push_back(h[m].data());
    }
    const std::vector<double> base = randomSpectrum(kBins, rng);
    const std::vector<double> untouched = randomSpectrum(kBins, rng);

    // The sum written out as the definition: base first, then each product in turn.
    std::vector<double> expected = c.inPlace ? base : untouched;
    for (int k = c.begin; k < c.end; ++k) {
      double re = 0.0, im = 0.0;
      for (int m = 0; m < c.count; ++m) {
        const double zr = z[m][2 * k], zi = z[m][2 * k + 1], hr = h[m][2 * k], hi = h[m][2 * k + 1];
        const double pr = zr * hr - zi * hi, pi = zi * hr + zr * hi;
        if (m == 0 && !c.base) {
          re = pr;
          im = pi;
        } else {
          if (m == 0) {
            re = base[2 * k];
            im = base[2 * k + 1];
          }
          re += pr;
          im += pi;
        }
      }
      expected[2 * k] = re;
      expected[2 * k + 1] = im;
    }

    for (int isa = 0; isa <= static_cast<int>(available); ++isa) {
      setIsaLimit(IsaUser::kConvolver, static_cast<CpuIsa>(isa));
      std::vector<double> out = c.inPlace ? base : untouched;
      multiplyAccumulateSpectra(out.data(), c.base ? (c.inPlace ? out.data() : base.data()) : nullptr,
                                zp.data(), hp.data(), c.count, c.begin, c.end);
      EXPECT_TRUE(bitEqual(out, expected)) << "instruction set " << isa;
    }
    setIsaLimit(IsaUser::kConvolver, available);
  }
}
