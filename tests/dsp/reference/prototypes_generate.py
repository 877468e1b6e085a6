#!/usr/bin/python3
"""Writes prototypes_tables.h: reference poles and zeros of the normalised low-pass prototypes.

Run with Debian's python3 and python3-scipy (`/usr/bin/python3 prototypes_generate.py`) when the set of
cases changes; the output is committed so the C++ tests compare against numbers computed independently
of the code under test:
  - Butterworth, Chebyshev type I and Bessel (magnitude-normalised) poles from scipy.signal's prototypes;
  - optimum-L (Legendre) poles from the exact optimum-L polynomial (rational arithmetic), rooted in
    floating point and polished by Newton steps;
  - elliptic transmission zeros from scipy.special.ellipj at the fixed stopband edge 5/e + 1, and elliptic
    poles from scipy.signal.ellipap with the stopband attenuation that edge implies through the degree
    equation.
"""
import math
import os
from fractions import Fraction

import numpy as np
from scipy import signal, special

STOPBAND_EDGE = 5.0 * math.exp(-1.0) + 1.0
ORDERS = range(1, 9)
CHEBYSHEV_RIPPLES = [0.1, 1.0, 3.0, 12.0]
ELLIPTIC_RIPPLES = [0.1, 0.5, 1.0, 3.0]


def upper_poles(poles):
    """One pole per conjugate pair (Im >= 0) plus the real poles, sorted by imaginary then real part."""
    kept = []
    for p in np.atleast_1d(poles):
        p = complex(p)
        if abs(p.imag) < 1e-12 * max(1.0, abs(p)):
            kept.append(complex(p.real, 0.0))
        elif p.imag > 0:
            kept.append(p)
    kept.sort(key=lambda p: (p.imag, p.real))
    return kept


# --- optimum-L ---------------------------------------------------------------------------------------

def legendre_poly(i):
    """Ascending rational coefficients of the Legendre polynomial P_i."""
    p0, p1 = [Fraction(1)], [Fraction(0), Fraction(1)]
    if i == 0:
        return p0
    for k in range(1, i):
        # (k+1) P_{k+1} = (2k+1) x P_k - k P_{k-1}
        nxt = [Fraction(0)] * (k + 2)
        for j, c in enumerate(p1):
            nxt[j + 1] += Fraction(2 * k + 1, k + 1) * c
        for j, c in enumerate(p0):
            nxt[j] -= Fraction(k, k + 1) * c
        p0, p1 = p1, nxt
    return p1


def poly_mul(a, b):
    out = [Fraction(0)] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            out[i + j] += x * y
    return out


def poly_add(a, b):
    out = [Fraction(0)] * max(len(a), len(b))
    for i, x in enumerate(a):
        out[i] += x
    for i, x in enumerate(b):
        out[i] += x
    return out


def poly_compose(p, q):
    """p(q(x))."""
    out = [Fraction(0)]
    power = [Fraction(1)]
    for c in p:
        out = poly_add(out, [c * t for t in power])
        power = poly_mul(power, q)
    return out


def optimum_l(n):
    """Ascending coefficients in w² of the optimum-L polynomial L_n, normalised to L_n(1) = 1."""
    if n % 2 == 1:
        k = (n - 1) // 2
        weights = [Fraction(2 * i + 1) for i in range(k + 1)]
        weight_factor = [Fraction(1)]
    else:
        k = (n - 2) // 2
        weights = [Fraction(2 * i + 1) if i % 2 == k % 2 else Fraction(0) for i in range(k + 1)]
        weight_factor = [Fraction(1), Fraction(1)]  # x + 1
    v = [Fraction(0)]
    for i, a in enumerate(weights):
        v = poly_add(v, [a * c for c in legendre_poly(i)])
    integrand = poly_mul(weight_factor, poly_mul(v, v))
    antiderivative = [Fraction(0)] + [c / (i + 1) for i, c in enumerate(integrand)]
    at_minus_one = sum(c * (-1) ** i for i, c in enumerate(antiderivative))
    # x = 2 w² - 1
    in_w2 = poly_compose(antiderivative, [Fraction(-1), Fraction(2)])
    in_w2[0] -= at_minus_one
    scale = sum(in_w2)
    return [c / scale for c in in_w2]


def legendre_poles(n):
    l = optimum_l(n)
    # 1 + L(w²) at w² = -s², ascending in s
    coeffs = [Fraction(0)] * (2 * len(l) - 1)
    for i, c in enumerate(l):
        coeffs[2 * i] += c * (-1) ** i
    coeffs[0] += 1
    desc = [float(c) for c in reversed(coeffs)]
    roots = np.roots(desc)
    polished = []
    for r in roots:
        z = complex(r)
        for _ in range(8):
            value = sum(complex(c) * z ** i for i, c in enumerate(coeffs))
            slope = sum(i * complex(c) * z ** (i - 1) for i, c in enumerate(coeffs) if i > 0)
            z -= value / slope
        polished.append(z)
    return upper_poles([z for z in polished if z.real < 0])


# --- elliptic ----------------------------------------------------------------------------------------

def elliptic_zeros(n):
    kappa = 1.0 / STOPBAND_EDGE
    K = special.ellipk(kappa ** 2)
    m = n // 2
    zeros = []
    for j in range(1, m + 1):
        u = (2 * j - 1) * K / n if n % 2 == 0 else 2 * j * K / n
        sn = special.ellipj(u, kappa ** 2)[0]
        zeros.append(1.0 / (kappa * sn))
    return sorted(zeros)


def implied_stopband_attenuation(n, ripple):
    """Stopband attenuation (dB) for which the degree equation gives the modulus 1/STOPBAND_EDGE."""
    k = 1.0 / STOPBAND_EDGE
    nome = math.exp(-math.pi * special.ellipk(1.0 - k * k) / special.ellipk(k * k))
    q1 = nome ** n
    theta2 = 2.0 * sum(q1 ** ((i + 0.5) ** 2) for i in range(30))
    theta3 = 1.0 + 2.0 * sum(q1 ** (i * i) for i in range(1, 30))
    k1 = (theta2 / theta3) ** 2
    eps_sq = 10.0 ** (ripple / 10.0) - 1.0
    return 10.0 * math.log10(1.0 + eps_sq / (k1 * k1))


def elliptic_poles(n, ripple):
    rs = implied_stopband_attenuation(n, ripple)
    z, p, _ = signal.ellipap(n, ripple, rs)
    if n >= 2:
        # ellipap's zeros are at 1/(sqrt(m)·sn): they confirm that it used our modulus.
        ours = sorted(elliptic_zeros(n))
        theirs = sorted(abs(x.imag) for x in z if x.imag > 0)
        assert np.allclose(ours, theirs, rtol=1e-10), (n, ripple, ours, theirs)
    return upper_poles(p), rs


# --- output ------------------------------------------------------------------------------------------

def fmt(x):
    return repr(float(x))


def entry(family, n, parameter, poles, zeros=()):
    pole_text = ", ".join("{%s, %s}" % (fmt(p.real), fmt(p.imag)) for p in poles)
    zero_text = ", ".join(fmt(z) for z in zeros)
    return "    {\"%s\", %d, %s, %d, {%s}, %d, {%s}}," % (
        family, n, fmt(parameter), len(poles), pole_text, len(zeros), zero_text)


def main():
    lines = []
    for n in ORDERS:
        _, p, _ = signal.buttap(n)
        lines.append(entry("Butterworth", n, 0.0, upper_poles(p)))
    for ripple in CHEBYSHEV_RIPPLES:
        for n in ORDERS:
            _, p, _ = signal.cheb1ap(n, ripple)
            lines.append(entry("Chebyshev", n, ripple, upper_poles(p)))
    for n in ORDERS:
        _, p, _ = signal.besselap(n, norm="mag")
        lines.append(entry("Bessel", n, 0.0, upper_poles(p)))
    for n in ORDERS:
        lines.append(entry("Legendre", n, 0.0, legendre_poles(n)))
    attenuations = []
    for ripple in ELLIPTIC_RIPPLES:
        for n in ORDERS:
            poles, rs = elliptic_poles(n, ripple)
            attenuations.append((n, ripple, rs))
            lines.append(entry("Elliptic", n, ripple, poles, elliptic_zeros(n)))

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "prototypes_tables.h"), "w") as out:
        out.write("#pragma once\n")
        out.write("// Generated by prototypes_generate.py (Debian python3-scipy %s); do not edit.\n"
                  % __import__("scipy").__version__)
        out.write("// Poles: one per conjugate pair (Im >= 0) and the real ones, sorted by Im then Re.\n")
        out.write("// Zeros: the elliptic transmission zeros (on the j axis), ascending.\n\n")
        out.write("struct ReferencePole {\n  double re, im;\n};\n\n")
        out.write("struct ReferencePrototype {\n  const char* family;\n  int order;\n"
                  "  double parameter;  // ripple in dB for Chebyshev and Elliptic\n"
                  "  int poleCount;\n  ReferencePole poles[8];\n  int zeroCount;\n  double zeros[4];\n};\n\n")
        out.write("inline constexpr ReferencePrototype kReferencePrototypes[] = {\n")
        out.write("\n".join(lines))
        out.write("\n};\n\n")
        out.write("// Elliptic stopband attenuation (dB) implied by the fixed stopband edge: order, ripple, dB.\n")
        out.write("struct ReferenceAttenuation {\n  int order;\n  double ripple;\n  double attenuationDb;\n};\n\n")
        out.write("inline constexpr ReferenceAttenuation kReferenceEllipticAttenuation[] = {\n")
        out.write("\n".join("    {%d, %s, %s}," % (n, fmt(r), fmt(a)) for n, r, a in attenuations))
        out.write("\n};\n")


if __name__ == "__main__":
    main()
