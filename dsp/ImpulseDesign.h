#pragma once
// The kernel designs of the convolution modes: frequency sampling of the bands' analogue prototypes into
// one FIR kernel per channel, the minimum-phase reconstruction, and the short kernel that corrects the
// recursive filters' magnitude towards their analogue prototypes. All run on the designing thread; they
// allocate their own work arrays and touch the convolver only through its pending kernel (and its FFT
// tables, read-only).

#include <complex>

#include "dsp/EQ.h"

class Convolver;
struct WindowShape;

// The analogue prototypes are evaluated by evaluateBandResponse (Sections.h).

// Designs the L-tap kernel of `channel` in the bank's impulse-response modes (2 full minimum, 3 zero-latency
// analogue, 4 analogue, 5 linear, 6 free) from the band-major filter list (entry
// band * channels + channel), loads it into the convolver and copies it to impulseOut when given.
// A length that is not a power of two in 4 ... 2^21, a padding other than 1, 2, 4 or 8, an N = L * padding
// beyond 2^21, another mode, a channel outside the list or a sampling rate that is not positive designs
// nothing (false).
bool designImpulse(Convolver& convolver, int L, EQ** filters, int bands, int channels, float fs, int mode,
                   WindowShape& window, int padding, int channel, double* impulseOut);

// Designs the M-tap magnitude correction of `channel` (the recursive mode with compensation) and loads it
// into the convolver. A parallel band's digital response is read as its whole response H, as the bank's
// filters design it; its contribution to the branch is H - 1. Refuses (false) as designImpulse does.
bool designCompensation(Convolver& convolver, int M, EQ** filters, int bands, int channels, float fs,
                        WindowShape& window, int channel);

// Bins 0 ... N/2 of `spectrum` become a windowed real impulse response in its first N / padding doubles:
// centred at L/2 under the whole window, or (zeroLatency) starting at its first sample, rotated right by
// floor(shift) samples, under the falling half of the window. The flat-top window (its cosine terms sum
// to 4.64 at the centre) is scaled to 1 where time zero falls, so that a flat response stays a unit impulse.
// N must be a power of two from 4 to 2^21 and padding 1, 2, 4 or 8 with N / padding >= 2; anything else
// leaves the array as it was.
void spectrumToImpulse(std::complex<double>* spectrum, int N, Convolver& convolver, WindowShape& window,
                       bool zeroLatency, double shift, int padding);

// Replaces x[0 ... L-1] by the minimum-phase response with the same magnitude spectrum (real cepstrum
// on a grid of twice the next power of two). L outside 1 ... 2^20 leaves x as it was.
void makeMinimumPhase(double* x, int L);
