#pragma once
// The in-place split-radix transform of every spectral job: interleaved complex doubles, power-of-two
// length, no state of its own. Each caller owns its two work tables and passes them to every call:
//   ip: int table, ip[0] = nw (the size the twiddle table was built for, 0 = not built), ip[1] = nc (the
//       size of the real transform's cosine table), ip[2...] = bit-reversal seeds; at least
//       2 + sqrt(n / 2) entries.
//   w:  double table, nw twiddle entries for transforms of up to n = 4 * nw doubles, followed by the nc
//       cosine entries of the real transform.
// Protocol: when ip[0] * 4 < n, call makeFftTables(n / 4, ip, w) and use n / 4 as nw; otherwise ip[0].

// Longest transform, in doubles (2^21 complex values).
constexpr int kFftMaxLength = 1 << 22;

// Builds the twiddle table for transforms of up to 4 * nw doubles (nw a power of two): ip[0] = nw,
// ip[1] = 1, the bit-reversal seeds, and nw entries of w.
void makeFftTables(int nw, int* ip, double* w);
// The bit-reversal seeds ip[2...] for a twiddle table of size nw.
void makeBitReverseIndex(int nw, int* ip);
// The cosine table of the real transform, nc entries at c (= w + nw); ip[1] = nc.
void makeRealFftTable(int nc, int* ip, double* c);

// In place over n doubles (N = n / 2 complex values, natural order, unscaled):
//   fftForward:  X[k] = sum_j a[j] exp(+2 pi i j k / N)
//   fftBackward: X[k] = sum_j a[j] exp(-2 pi i j k / N)
// One after the other multiplies the data by N. Both need tables built for nw >= n / 4. A length that
// is not a power of two from 4 to kFftMaxLength, or longer than the tables allow, leaves a unchanged.
void fftForward(int n, double* a, int* ip, int nw, double* w);
void fftBackward(int n, double* a, int* ip, int nw, double* w);

// Two fused forms for block convolution, with the same tables and the results of the plain ones:
//   fftForwardAdd:              out[i] += (fftForward of a)[i] for i < n; a is left scrambled.
//   fftBackwardPaddedMultiply:  a := fftBackward of the n doubles first[0 ... n/2 - 1] followed by n/2
//                               zeros, each complex result then times h[k] (natural order) and scale;
//                               the zeros are never stored, and first must not overlap a.
// An invalid length or table leaves a and out unchanged.
void fftForwardAdd(int n, double* a, int* ip, int nw, double* w, double* out);
void fftBackwardPaddedMultiply(int n, const double* first, double* a, int* ip, int nw, double* w,
                               const double* h, double scale);

// Both fused forms in one: out[i] += fftForward of (fftBackwardPaddedMultiply's result)[i], with its
// bits; a and spare are work areas of n doubles each, apart from first, h and out (a build may run
// the multiplying permutation and the forward transform's first stage as one pass from a into spare).
void fftConvolvePadded(int n, const double* first, double* a, double* spare, int* ip, int nw, double* w,
                       const double* h, double scale, double* out);

// Forward real transform of 8192 samples in place, unscaled: a[2k] = sum x[j] cos(2 pi j k / 8192),
// a[2k+1] = sum x[j] sin(2 pi j k / 8192) for 1 <= k < 4096, a[0] = DC, a[1] = the value at half the
// sampling rate. Builds its tables when needed; w must hold 4096 doubles (more if ip[0] > 2048).
void realFft8192(double* a, int* ip, double* w);
