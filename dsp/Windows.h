#pragma once
// Window generators for the FIR designs, the compensation kernels and the analyser frames.
#include <memory>

// Numbered as the entries of the "Window Shape:" menu.
enum WindowType {
  kWindowRectangular = 0,
  kWindowHann = 1,
  kWindowHamming = 2,
  kWindowTukey = 3,
  kWindowCosine = 4,
  kWindowLanczos = 5,
  kWindowTriangular = 6,
  kWindowGaussian = 7,
  kWindowBartlettHann = 8,
  kWindowBlackman = 9,
  kWindowKaiser = 10,
  kWindowNutall = 11,
  kWindowBlackmanHarris = 12,
  kWindowBlackmanNutall = 13,
  kWindowFlatTop = 14,
};
constexpr int kWindowTypeCount = 15;

// The shape parameter (Tukey's α, Gaussian σ, Blackman α, Kaiser β) that a normalised 0..1 parameter
// value stands for; 0 for the types that take none.
float mapWindowParameter(int type, float x);  // x is held to 0..1

// A new n-point window of the type (any unknown type is rectangular). n = 1 gives the single value 1,
// n <= 0 gives null.
std::unique_ptr<double[]> makeWindow(int type, float parameter, int n);

// The modified Bessel function of the first kind of order 0, by the polynomial approximations of
// Abramowitz and Stegun 9.8.1 / 9.8.2 (relative error below 5e-7).
double besselI0(double x);

// Length of the process-wide Kaiser table that windows the analyser frames.
constexpr int kKaiserTableLength = 8192;

// Multiplies exactly kKaiserTableLength values by the process-wide Kaiser table. The first call builds
// the table with its β; later calls reuse it whatever β they pass.
void applyKaiserWindow(double* values, double beta);

// The process-wide Kaiser table: built once, on first use, from any thread.
class KaiserTable {
 public:
  static const KaiserTable& instance(double beta);
  const double* data() const { return table_.get(); }

 private:
  explicit KaiserTable(double beta);
  std::unique_ptr<double[]> table_;
};

// A window type with its parameter and the table of the length last used. The owner sets cachedLength
// to 0 whenever it changes type or parameter; the next application rebuilds the table.
struct WindowShape {
  int type = kWindowRectangular;
  float parameter = 0.0f;
  std::unique_ptr<double[]> cachedWindow;
  int cachedLength = 0;

  // values[i] *= w[i] with w the n-point window.
  void apply(double* values, int n);
  // values[i] *= w[n + i] with w the 2n-point window: its falling half, from the centre to the end.
  void applyHalf(double* values, int n);

 private:
  const double* windowOfLength(int length);
};
