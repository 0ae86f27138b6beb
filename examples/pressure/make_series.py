#!/usr/bin/env python3
"""Writes a made-up diamond-anvil-cell series for tkcell's pressure mode.

The cell is the 200 K SHELX cell of a real monoclinic series (a 10.272757,
b 4.673770, c 11.309690 A, beta 92.1849 deg, with its ZERR); each pressure's
volume follows a third-order Birch-Murnaghan law with V0 = that cell's
volume, K0 = 12 GPa, K' = 7 (a soft molecular crystal). The volume change is
shared unevenly: ln a, ln b, ln c take 0.25, 0.45 and 0.30 of ln(V/V0) and
beta closes by 0.3 degrees per GPa (the small sin(beta) term goes to c).
The cell parameters are rounded as SHELX writes them, with a fixed pattern
of errors of about their uncertainties.
"""
import math

A0, B0, C0, BETA0 = 10.272757, 4.673770, 11.309690, 92.1849
ZERR = "ZERR 2 0.000643 0.000360 0.000816 0 0.0068 0"
K0, KP = 12.0, 7.0
V0 = A0 * B0 * C0 * math.sin(math.radians(BETA0))


def birch_murnaghan(v):
    eta = (V0 / v) ** (1.0 / 3.0)
    return 1.5 * K0 * (eta**7 - eta**5) * (1.0 + 0.75 * (KP - 4.0) * (eta * eta - 1.0))


def volume_at(p):
    low, high = 0.5 * V0, V0 * 1.01
    for _ in range(200):
        mid = (low + high) / 2
        if birch_murnaghan(mid) > p:
            low = mid
        else:
            high = mid
    return (low + high) / 2


pressures = [0.0001, 0.42, 0.95, 1.51, 2.03, 2.64, 3.18, 3.77, 4.35]
errors = [0.0, 0.6, -0.4, 0.9, -0.8, 0.2, -0.5, 0.7, -0.3]  # in units of each sd
lines = ["Made-up pressure series from a real monoclinic cell (BM3: K0 12 GPa, K' 7)",
         "made by examples/pressure/make_series.py"]
for p, e in zip(pressures, errors):
    ratio = volume_at(p) / V0
    beta = BETA0 - 0.3 * p
    sin_change = math.sin(math.radians(BETA0)) / math.sin(math.radians(beta))
    a = A0 * ratio**0.25 + e * 0.000643
    b = B0 * ratio**0.45 - e * 0.000360
    c = C0 * ratio**0.30 * sin_change + e * 0.000816
    name = f"p{p:.2f}GPa.ins"
    with open(name, "w") as out:
        out.write(f"TITL p{p:.2f}\nCELL 0.71073 {a:.6f} {b:.6f} {c:.6f} 90 {beta:.4f} 90\n")
        out.write(ZERR + "\nLATT 1\nSYMM -X, 0.5+Y, 0.5-Z\nSFAC C H N O\nUNIT 8 8 4 4\nEND\n")
    lines.append(f"{name} {p}")
with open("series.buf", "w") as out:
    out.write("\n".join(lines) + "\n")
