// Writes DENZO-like .x files for benchmarks: a header, a reflection list of
// 77-character lines in fixed columns, the box rows, then the keyword lines
// with mosaicity and unit cell near the end, as DENZO writes them.
// Deterministic from the seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace tkcell::bench {

inline std::string reflection_line(std::mt19937_64& random) {
  std::uniform_int_distribution<int> index(-40, 40);
  std::uniform_real_distribution<double> intensity(-200.0, 9000.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double i = intensity(random);
  char line[128];
  std::snprintf(line, sizeof line, "%4d%4d%4d%2d%8.1f%8.1f%7.2f%6.1f%6.3f%7.1f%7.1f%6.3f%8.1f\n",
                index(random), index(random), index(random) / 3, static_cast<int>(unit(random) * 2),
                i, i * (0.9 + 0.2 * unit(random)), 1 + 19 * unit(random), 20 + 380 * unit(random),
                0.85 + 0.11 * unit(random), 100 + 800 * unit(random), 100 + 800 * unit(random),
                0.7 + 0.15 * unit(random), 500 + 2000 * unit(random));
  return line;
}

// The lengths of a tetragonal cell (a = b, c), in A.
struct TetragonalCell {
  double a;
  double c;
};

// About `bytes` bytes in all; the reflection list takes nearly all of it.
// Without `cell`, a and c follow the temperature with a drift of +-0.05 A.
inline std::string x_file_contents(std::uint64_t seed, std::size_t bytes, double temperature,
                                   const TetragonalCell* cell = nullptr) {
  std::mt19937_64 random(seed);
  std::string text;
  text.reserve(bytes + 2048);
  char line[160];
  std::snprintf(line, sizeof line, "%-80s\n",
                ("benchmark series, " + std::to_string(temperature) + " K").c_str());
  text += line;
  text +=
      "    -0.00965033     0.01816734    -0.00125260  0.891480  0.452986 -0.008171\n"
      "    -0.00059388     0.00153983     0.01572507 -0.452144  0.888390 -0.079555\n"
      "     0.01823140     0.00966658    -0.00015079 -0.028778  0.074617  0.996797\n"
      "     0.00000     1.00000   250.00000     1.54180    1.2000   -3.1000 -110.4000    0.4120 0 "
      "1 0-1-1-1\n";
  const std::size_t tail_size = 900;
  while (text.size() + tail_size < bytes) text += reflection_line(random);
  text += " 999  10  10\n";
  for (const char* row : {"1111111111", "1100000011", "1000000001", "1000220001", "1002222001",
                          "1002222001", "1000220001", "1000000001", "1100000011", "1111111111"}) {
    text += std::string(" ") + row + "\n";
  }
  std::uniform_real_distribution<double> drift(-0.05, 0.05);
  text +=
      "error density 0.040 positional 0.013\nsector    1\nraw data file 'bench_###.osc'\n"
      "profile fitting radius   10.00\noverlap spot\noscillation start    0.00 end    1.00\n"
      "wavelength 1.54180\n";
  std::snprintf(line, sizeof line, "mosaicity   %.3f\n", 0.35 + drift(random));
  text += line;
  text +=
      "resolution limits   50.0    1.9\nspindle axis   0   0   1 vertical axis   1   0   0\n"
      "space group p43212\n";
  const double a = cell != nullptr ? cell->a : 78.5 + 0.002 * temperature + drift(random);
  const double c = cell != nullptr ? cell->c : 37.7 + 0.001 * temperature;
  // A given cell keeps six decimals, so that a dense series has no two cells alike.
  std::snprintf(line, sizeof line,
                cell != nullptr ? "unit cell %11.6f %11.6f %11.6f   90.000   90.000   90.000\n"
                                : "unit cell %8.3f %8.3f %8.3f   90.000   90.000   90.000\n",
                a, a, c);
  text += line;
  text +=
      "crystal rotx -110.402 roty   -3.100 rotz    1.200\ndistance  120.00\n"
      "x beam   40.021 y beam   42.640\n";
  return text;
}

}  // namespace tkcell::bench
