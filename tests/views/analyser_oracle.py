#!/usr/bin/python3
"""Writes analyser_oracle_table.inc: the analyser's expected column values for a few signals, from
scipy's Kaiser window and numpy's real FFT, independently of the project's own window and transform.

Each case renders `blocks` x 8192 samples of its signal (the host's float buffers) through a flat
effect; the analyser reads the last 8192. Run with Debian's python3-scipy:
    /usr/bin/python3 tests/views/analyser_oracle.py > tests/views/analyser_oracle_table.inc
"""
import numpy as np
from scipy.signal.windows import kaiser

N = 8192
FS = 44100.0


def signal(kind, n):
    if kind == "bin1000":
        return np.sin(2 * np.pi * 1000 * n / N)
    if kind == "twotone":
        return 0.5 * np.sin(2 * np.pi * 440.0 * n / FS) + 0.05 * np.cos(2 * np.pi * 7000.0 * n / FS)
    raise ValueError(kind)


def columns_of(kind, blocks, columns, low, high, rng, top, tilt, half_width):
    n = np.arange((blocks - 1) * N, blocks * N, dtype=np.float64)
    x = signal(kind, n).astype(np.float32).astype(np.float64)
    spectrum = np.fft.rfft(x * kaiser(N, 12))
    m = np.abs(spectrum[:4096]) / N
    m = np.maximum(m, 1e-10)
    k = np.arange(4096)
    if tilt == 0:
        offset = np.zeros(4096)
    else:
        with np.errstate(divide="ignore"):
            f = (k * (FS / N) / 1000.0).astype(np.float32)
            offset = (np.float32(tilt) * np.log2(f)).astype(np.float64)
    v = np.clip((top - 20 * np.log10(m) - offset) / rng, 0.0, 1.0)
    per_hz = N / FS
    def at(i):
        return min(max(low * (high / low) ** (i / columns) * per_hz, 0.0), 4095.0)
    held = np.zeros(columns)
    for i in range(columns):
        b, c = at(i), at(i + 1)
        d = int(np.floor(b))
        value = v[4095] if d >= 4095 else v[d] + (b - d) * (v[d + 1] - v[d])
        if c > b + 1:
            value = min(value, v[d:int(np.floor(c))].min())
        held[i] = 1.0 - value
    out = np.zeros(columns)
    for i in range(columns):
        lo, hi = max(0, i - half_width + 1), min(columns - 1, i + half_width - 1)
        out[i] = held[lo:hi + 1].sum() / (2 * half_width - 1)
    return out


CASES = [
    # name, signal, blocks, columns, low, high, range index, top index, tilt index, smoothing index
    ("bin1000", "bin1000", 2, 1300, 10.0, 22050.0, 0, 0, 0, 0),
    ("twotone", "twotone", 3, 700, 100.0, 10000.0, 2, 1, 2, 2),
]
RANGES, TOPS, TILTS, HALF = [96, 80, 64, 48], [0, -12, -24, -36], [0, 3, 4.5, 6], [1, 2, 4, 8]

print("// Written by analyser_oracle.py (scipy.signal.windows.kaiser(8192, 12), numpy.fft.rfft); do not edit.")
print("// name (the signal), blocks, columns, low, high, range, top, tilt, smoothing indexes, then one value per column.")
for name, kind, blocks, columns, low, high, ri, ti, tli, si in CASES:
    values = columns_of(kind, blocks, columns, low, high, RANGES[ri], TOPS[ti], TILTS[tli], HALF[si])
    print('{"%s", %d, %d, %.1f, %.1f, %d, %d, %d, %d, {' % (name, blocks, columns, low, high, ri, ti, tli, si))
    for start in range(0, columns, 6):
        print("  " + ", ".join("%.9f" % x for x in values[start:start + 6]) + ",")
    print("}},")
