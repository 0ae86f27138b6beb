// Writes a series for the analyses' benchmarks: one small DENZO-like .x file
// per entry, whose cell follows a smooth law of the series' variable with a
// scatter of +-0.002 A (twice the files' last digit), and a buffer file.
//   make_analysis_series DIR ENTRIES temperature|pressure|charge [SEED]
// temperature: 50 to 300 K, the slope of a tripled above 175 K (a kink for
//   --breaks to find), c linear;
// pressure: 0 to 10 GPa, each length after Murnaghan's law (K0 50 and 30 GPa
//   for a and c, K' 4), so that the equations of state have a curve to fit;
// charge: 0 to 300 mAh/g, a quadratic in the charge, c linear.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "x_file_generator.hpp"

namespace {

tkcell::bench::TetragonalCell cell_at(const std::string& variable, double x) {
  if (variable == "pressure") {
    const auto murnaghan = [x](double length, double k0) {
      const double k_prime = 4.0;
      return length * std::pow(1.0 + k_prime * x / k0, -1.0 / (3.0 * k_prime));
    };
    return {murnaghan(78.5, 50.0), murnaghan(37.7, 30.0)};
  }
  if (variable == "charge") return {78.5 - 0.002 * x + 5e-6 * x * x, 37.7 + 0.001 * x};
  const double kink = 175.0;
  const double a = x < kink ? 78.5 + 0.002 * x : 78.5 + 0.002 * kink + 0.006 * (x - kink);
  return {a, 37.7 + 0.001 * x};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DIR ENTRIES temperature|pressure|charge [SEED]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const long entries = std::atol(argv[2]);
  const std::string variable = argv[3];
  const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
  if (entries < 2 ||
      (variable != "temperature" && variable != "pressure" && variable != "charge")) {
    std::fprintf(stderr, "%s: at least 2 entries of temperature, pressure or charge\n", argv[0]);
    return 2;
  }
  const double first = variable == "temperature" ? 50.0 : 0.0;
  const double last = variable == "temperature" ? 300.0 : variable == "pressure" ? 10.0 : 300.0;
  std::filesystem::create_directories(dir);
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> scatter(-0.002, 0.002);

  std::ofstream buffer(dir / "series.buf", std::ios::binary);
  buffer << "benchmark " << variable << " series, " << entries << " entries\nsecond title line\n";
  char name[32];
  char x_text[32];
  for (long i = 0; i < entries; ++i) {
    const double x =
        first + (last - first) * static_cast<double>(i) / static_cast<double>(entries - 1);
    tkcell::bench::TetragonalCell cell = cell_at(variable, x);
    cell.a += scatter(random);
    cell.c += scatter(random);
    std::snprintf(name, sizeof name, "x_%07ld.x", i);
    std::snprintf(x_text, sizeof x_text, "%.6f", x);  // distinct at 100,000 entries
    std::ofstream out(dir / name, std::ios::binary);
    out << tkcell::bench::x_file_contents(seed * 1000003 + static_cast<std::uint64_t>(i), 400, x,
                                          &cell);
    buffer << name << ' ' << x_text << '\n';
  }
  return 0;
}
