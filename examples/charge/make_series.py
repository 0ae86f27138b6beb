#!/usr/bin/env python3
"""Writes an electrochemical series for tkcell's charge mode from a table.

The table is PASCal's sample_q (its tests/data): the cell of the NMC-811
cathode LiNi0.8Mn0.1Co0.1O2 (hexagonal, R-3m) against the charge passed,
0 to 242.4 mAh/g, from operando diffraction (Maerker et al., Chem. Mater. 31
(2019) 2545-2554): a line of charge (mAh/g), its sd, a, b, c, alpha, beta,
gamma per entry. Each entry becomes a SHELX file with the cell as the table
gives it (no ZERR: the table gives no uncertainties of the cell) and a line
of the buffer file with the charge and its sd.

    python3 make_series.py nmc811_charge_pascal.tsv
"""
import sys

rows = []
with open(sys.argv[1], encoding="utf-8") as table:
    for line in table:
        if line.strip() and not line.startswith("#"):
            rows.append(line.split())

lines = ["NMC-811 against charge (Maerker et al. 2019; PASCal's sample_q)",
         "made by examples/charge/make_series.py"]
for n, (q, sd, *cell) in enumerate(rows):
    name = f"q{n:02d}.ins"
    with open(name, "w", encoding="ascii", newline="\n") as out:
        out.write(f"TITL NMC-811 at {q} mAh/g\nCELL 1.54060 {' '.join(cell)}\nEND\n")
    lines.append(f"{name} {q} {sd}")
with open("series.buf", "w", encoding="ascii", newline="\n") as out:
    out.write("\n".join(lines) + "\n")
