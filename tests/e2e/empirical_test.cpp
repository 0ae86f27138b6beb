// PASCal's empirical strain form end to end on PASCal's own pressure sample,
// Ag3[Co(CN)6] phase II (MJCliffe/PASCal tests/data/sample_p; the table in
// the shared real-data folder): the parameters in TK_empirical.csv against
// an independent least-squares fit, written here, of the principal strains
// the run prints in TK_strain.csv.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

// Splits at one character and keeps empty fields, the last one too: getline drops an empty field
// after a final separator, so it is put back and "a,b," gives three fields. An empty line gives
// none.
std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, by)) fields.push_back(field);
  if (!line.empty() && line.back() == by) fields.emplace_back();
  return fields;
}

// Reads records with or without the CR and leaves out blank lines, so row 0 is the header and data
// row n stays at index n.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) rows.push_back(split(line, ','));
  }
  return rows;
}

// A missing name records a failure without ending the test; the 0 returned is merely a valid index
// that lets the caller go on.
std::size_t column(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return i;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// eps = e0 + l (p - pc)^nu by Levenberg-damped Gauss-Newton on the 4x4
// normal equations, from the best point of a coarse grid of (pc, nu) with
// e0 and l solved linearly: nothing of the program's.
struct Independent {
  // In the order e0, l, pc, nu, which model(), the derivative row in fit() and the names in the
  // test all rely on.
  double p[4];
};

// Needs x above q[2]: a negative base with a fractional exponent gives NaN. Callers keep to this
// through sum_squares() or the choice of pc.
double model(const double q[4], double x) {
  return q[0] + q[1] * std::pow(x - q[2], q[3]);
}

// Returns infinity as soon as one point is not above pc, so fit() turns down a step that carries
// pc into the data. The negated comparison also catches a NaN pc.
double sum_squares(const double q[4], const std::vector<double>& x, const std::vector<double>& y) {
  double s = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!(x[i] - q[2] > 0.0)) return INFINITY;
    s += std::pow(y[i] - model(q, x[i]), 2);
  }
  return s;
}

// Solves the n x n system a z = b by Gaussian elimination with pivoting.
std::vector<double> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  // Both arguments are copies, so the elimination may overwrite them. Taking the largest remaining
  // entry of each column as pivot keeps the factors f at or below 1 in size and limits rounding
  // error.
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    }
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (std::size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> z(n);
  // Back substitution from the last row up. The test comes before the decrement, so the unsigned r
  // runs from n - 1 to 0 without wrapping.
  for (std::size_t r = n; r-- > 0;) {
    double s = b[r];
    for (std::size_t k = r + 1; k < n; ++k) s -= a[r][k] * z[k];
    z[r] = s / a[r][r];
  }
  return z;
}

// Needs at least one point and, to determine four parameters, several distinct x. The grid
// supplies a start with a finite sum of squares, which the damped steps then lower.
Independent fit(const std::vector<double>& x, const std::vector<double>& y) {
  double lowest = x[0], highest = x[0];
  for (const double v : x) {
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  Independent best{{0, 0, 0, 0}};
  double best_s = INFINITY;
  for (int i = 1; i <= 60; ++i) {
    // The distance of pc below the lowest x grows geometrically from about 0.0012 of the data's
    // range (i = 1) through one range (i = 45) to ten ranges (i = 60). Each x - pc is therefore
    // positive.
    const double pc = lowest - (highest - lowest) * std::pow(10.0, -3.0 + 4.0 * i / 60.0);
    for (int j = 1; j <= 40; ++j) {
      const double nu = 0.05 * j;
      double sw = 0, sy = 0, sww = 0, swy = 0;
      for (std::size_t k = 0; k < x.size(); ++k) {
        const double w = std::pow(x[k] - pc, nu);
        sw += w;
        sy += y[k];
        sww += w * w;
        swy += w * y[k];
      }
      const double n = static_cast<double>(x.size());
      // With pc and nu held, the form is a straight line in w = (x - pc)^nu: l is its
      // least-squares slope and (sy - l sw) / n its intercept e0.
      const double l = (n * swy - sw * sy) / (n * sww - sw * sw);
      const double q[4] = {(sy - l * sw) / n, l, pc, nu};
      const double s = sum_squares(q, x, y);
      if (s < best_s) {
        best_s = s;
        best = {{q[0], q[1], q[2], q[3]}};
      }
    }
  }
  double lambda = 1e-3;
  for (int iteration = 0; iteration < 2000; ++iteration) {
    std::vector<std::vector<double>> normal(4, std::vector<double>(4, 0.0));
    std::vector<double> gradient(4, 0.0);
    for (std::size_t k = 0; k < x.size(); ++k) {
      const double u = x[k] - best.p[2];
      const double power = std::pow(u, best.p[3]);
      // Derivatives by e0, l, pc and nu. The third is -l nu u^(nu-1), written with power / u; the
      // logarithm needs u > 0, which holds because a point with infinite sum of squares is never
      // accepted as best.
      const double row[4] = {1.0, power, -best.p[1] * best.p[3] * power / u,
                             best.p[1] * power * std::log(u)};
      const double r = y[k] - model(best.p, x[k]);
      for (int a = 0; a < 4; ++a) {
        gradient[a] += row[a] * r;
        for (int b = 0; b < 4; ++b) normal[a][b] += row[a] * row[b];
      }
    }
    std::vector<std::vector<double>> damped = normal;
    // Scaling the diagonal rather than adding a constant makes the damping independent of the
    // parameters' very different sizes.
    for (int a = 0; a < 4; ++a) damped[a][a] *= 1.0 + lambda;
    const std::vector<double> step = solve(damped, gradient);
    Independent next = best;
    for (int a = 0; a < 4; ++a) next.p[a] += step[a];
    const double s = sum_squares(next.p, x, y);
    if (s <= best_s) {
      // Must be taken before best_s is overwritten, or the gain would come out as zero.
      const bool tiny = best_s - s <= 1e-16 * best_s;
      best = next;
      best_s = s;
      lambda = std::max(lambda / 10.0, 1e-12);
      // A tiny gain under heavy damping may just mean a short step, so lambda must have fallen
      // too: from 1e-3 that takes at least seven accepted steps.
      if (tiny && lambda <= 1e-10) break;
    } else {
      // The parameters stay as they were; the next round solves the same equations with ten times
      // the damping, hence a shorter step.
      lambda *= 10.0;
    }
  }
  return best;
}

TEST(Empirical, PascalsPressureSampleAgreesWithAnIndependentFit) {
  const std::filesystem::path table =
      std::filesystem::path(TKCELL_REALDATA_DIR) / "eos" / "ag3co_cn6_p_pascal.tsv";
  if (!std::filesystem::exists(table)) GTEST_SKIP() << "no shared real data beside the checkout";
  testing::TempDir dir;
  testing::ProgramHarness harness{dir};
  std::ifstream in(table);
  std::string line, buffer = "Ag3[Co(CN)6] phase II, PASCal's sample\nsecond\n";
  int count = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line, '\t');
    // Field 0 is the pressure and fields 2 to 7 are the cell; shorter lines are passed over. The
    // numbers are copied as text, so no rounding enters here.
    if (f.size() < 8) continue;
    const std::string name = "p" + std::to_string(count++) + ".ins";
    dir.write("work/" + name, "TITL t\nCELL 0.71073 " + f[2] + " " + f[3] + " " + f[4] + " " +
                                  f[5] + " " + f[6] + " " + f[7] + "\nEND\n");
    buffer += name + " " + f[0] + "\n";
  }
  dir.write("work/series.buf", buffer);
  const auto result = harness.run_with({"--series", "pressure", "--expansion", "series.buf"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  const auto strain = csv_rows(dir.read("work/TK_strain.csv"));
  const auto empirical = csv_rows(dir.read("work/TK_empirical.csv"));
  ASSERT_EQ(empirical[0][0], "axis");
  ASSERT_GE(empirical.size(), 4u);
  const std::size_t pressure = column(strain[0], "pressure");
  for (int k = 0; k < 3; ++k) {
    const std::string axis = "X" + std::to_string(k + 1);
    const std::size_t e = column(strain[0], "e" + std::to_string(k + 1));
    std::vector<double> x, y;
    for (std::size_t r = 1; r < strain.size(); ++r) {
      x.push_back(std::stod(strain[r][pressure]));
      y.push_back(std::stod(strain[r][e]) / 100.0);  // per cent to a fraction
    }
    const Independent reference = fit(x, y);
    // Row 0 is the header, so X1 is in row 1; the axis name is checked before its numbers are
    // used.
    const std::vector<std::string>& row = empirical[static_cast<std::size_t>(k) + 1];
    ASSERT_EQ(row[0], axis);
    const char* names[] = {"eps0", "lambda", "pc", "nu"};
    for (int j = 0; j < 4; ++j) {
      // Values and sds alternate after the axis name: pc, with j = 2, is in column 5 and its sd in
      // column 6.
      const double value = std::stod(row[1 + 2 * j]);
      const double sd = std::stod(row[2 + 2 * j]);
      EXPECT_GT(sd, 0.0) << axis << " " << names[j];
      // The two fits may differ by a thousandth of the sd plus a small relative allowance: a value
      // of 2 with sd 0.1 may be off by about 1e-4.
      EXPECT_NEAR(value, reference.p[j], 1e-3 * sd + 1e-9 * std::fabs(value))
          << axis << " " << names[j];
    }
  }
}

}  // namespace
}  // namespace tkcell
