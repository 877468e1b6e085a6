#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "dsp/MarrowenEQ.h"
#include "dsp/PassFamilies.h"
#include "dsp/SubtypeNames.h"

// Every band type and subtype over sample rates, frequencies, Qs, gains and orders: every section comes
// out finite with its poles strictly inside the unit circle, and where a design kind promises accuracy
// the digital magnitude follows the analog prototype within the kind's tolerance.
//
// Accuracy is measured in dB below 0.4·fs wherever the analog magnitude is within 20 dB of the band's
// largest value on the grid (deeper down, a level error in dB says little), for corners up to a
// kind-specific fraction of fs and Qs (ripples, for Chebyshev and elliptic) up to 3.

namespace {

bool strictlyStable(const BiquadSection& s) { return std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2; }

bool finite(const BiquadSection& s) {
  return std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2) && std::isfinite(s.a1) &&
         std::isfinite(s.a2);
}

struct Tolerance {
  int type;
  int subtype;  // -1: every subtype of the type
  double maxCornerFraction;
  double toleranceDb;
};

// Measured maxima, rounded up with a margin. The high-pass matched design holds its corners less well
// than the low-pass one, and the prewarped bilinear (elliptic) shifts its zeros with the warp.
const Tolerance kTolerances[] = {
    {kBandLowPass, -1, 0.25, 0.6},
    {kBandLowPass, kPassElliptic, 1.0 / 32, 8.0},
    {kBandLowPass, kPassAllpass, 0.5, 1e-6},
    {kBandHighPass, kPassQvn, 0.125, 1.5},
    {kBandHighPass, kPassCoincident, 0.125, 0.1},
    {kBandHighPass, kPassButterworth, 0.125, 0.15},
    {kBandHighPass, kPassChebyshev, 0.125, 7.5},
    {kBandHighPass, kPassBessel, 0.125, 0.1},
    {kBandHighPass, kPassCritical, 0.125, 0.1},
    {kBandHighPass, kPassLegendre, 0.125, 0.4},
    {kBandHighPass, kPassElliptic, 1.0 / 32, 2.0},
    {kBandHighPass, kPassAllpass, 0.5, 1e-6},
    {kBandHighPass, kPassHarmonics, 0.125, 8.5},
    {kBandNotch, -1, 0.25, 1.0},
    {kBandAllPass, -1, 0.5, 1e-6},
    // Peaks: the fit grid is fixed in normalised frequency, so at high rates the lowest octave (below
    // 20·fs/44100 Hz) is not fitted; the broad circuit bells miss by up to 1.3 dB down there.
    {kBandPeak, -1, 0.25, 0.75},
    {kBandPeak, 2, 0.25, 1.5},
    {kBandPeak, 3, 0.25, 1.5},
    {kBandPeak, 4, 0.25, 1.5},
    // The band-pass's deepest miss lies 20 dB down its upper skirt, close to the grid's top.
    {kBandBandPass, -1, 0.25, 6.0},
    {kBandLowShelf, -1, 0.25, 0.6},
    {kBandLowShelf, 0, 0.25, 2.0},
    // "4kg": two sections with opposite gains of some 100 dB; held for corners up to fs/8.
    {kBandLowShelf, 1, 0.125, 0.75},
    {kBandHighShelf, -1, 0.25, 0.6},
    {kBandHighShelf, 0, 0.25, 1.0},
};

const Tolerance& toleranceFor(int type, int subtype) {
  const Tolerance* any = nullptr;
  for (const Tolerance& t : kTolerances) {
    if (t.type != type) continue;
    if (t.subtype == subtype) return t;
    if (t.subtype == -1) any = &t;
  }
  return *any;
}

int subtypeCount(int type) {
  int count = 0;
  subtypeNamesForBandType(type, &count);
  return count > 0 ? count : 1;
}

void sweep(int type) {
  const bool pass = type == kBandHighPass || type == kBandLowPass;
  const std::vector<int> orders = pass ? std::vector<int>{1, 2, 3, 4, 7, 8} : std::vector<int>{2};
  for (int subtype = 0; subtype < subtypeCount(type); ++subtype) {
    const Tolerance& tol = toleranceFor(type, subtype);
    double worst = 0.0;
    for (float fs : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
      for (float f : {20.0f, 100.0f, 1000.0f, 3000.0f, 5000.0f, 10000.0f, 20000.0f}) {
        for (float q : {0.1f, 0.707f, 3.0f, 50.0f}) {
          for (float gain : {-18.0f, -0.005f, 6.0f, 18.0f}) {
            for (int order : orders) {
              MarrowenEQ e;
              e.setSampleRate(fs);
              e.setType(type);
              e.setSubtype(subtype);
              e.setFrequency(f);
              e.setQ(q);
              e.setGain(gain);
              e.setOrder(order);
              e.setBypass(0);
              e.design();
              BiquadSection s[4];
              const int n = e.getCoefficients(s);
              for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(finite(s[i]) && strictlyStable(s[i]))
                    << type << "/" << subtype << " fs " << fs << " f " << f << " q " << q << " gain " << gain
                    << " order " << order << " section " << i;
              }
              if (f > tol.maxCornerFraction * fs || q > 3.0f) continue;
              std::vector<double> analog, digital;
              double peak = 0.0;
              for (double g = 20.0; g < 0.4 * fs; g *= 1.06) {
                analog.push_back(e.getAnalogMagnitude(g, false));
                digital.push_back(e.getDigitalMagnitude(g));
                peak = std::max(peak, analog.back());
              }
              for (size_t i = 0; i < analog.size(); ++i) {
                if (analog[i] < 0.1 * peak) continue;
                const double db = std::fabs(20.0 * std::log10(digital[i] / analog[i]));
                worst = std::max(worst, db);
                ASSERT_LE(db, tol.toleranceDb)
                    << type << "/" << subtype << " fs " << fs << " f " << f << " q " << q << " gain " << gain
                    << " order " << order << " at " << 20.0 * std::pow(1.06, double(i)) << " Hz";
              }
            }
          }
        }
      }
    }
    std::printf("type %d subtype %d: worst %.3f dB (tolerance %.3g dB)\n", type, subtype, worst,
                tol.toleranceDb);
  }
}

}  // namespace

TEST(BandDesignSweep, LowPass) { sweep(kBandLowPass); }
TEST(BandDesignSweep, HighPass) { sweep(kBandHighPass); }
TEST(BandDesignSweep, Peak) { sweep(kBandPeak); }
TEST(BandDesignSweep, BandPass) { sweep(kBandBandPass); }
TEST(BandDesignSweep, LowShelf) { sweep(kBandLowShelf); }
TEST(BandDesignSweep, HighShelf) { sweep(kBandHighShelf); }
TEST(BandDesignSweep, NotchAndAllPass) {
  sweep(kBandNotch);
  sweep(kBandAllPass);
}
