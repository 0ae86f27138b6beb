// Double-precision cell volume and its propagated uncertainty, against
// figures published with the structures and worked by hand; the metric
// tensor and the Cartesian matrix against each other; the possible-cell rule.
#include "crystal/unit_cell.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tkcell {
namespace {

TEST(CellVolume, RightAnglesGiveThePlainProduct) {
  EXPECT_EQ(cell_volume({50, 60, 70, 90, 90, 90}), 210000.0);
  EXPECT_EQ(cell_volume({12.345678901234, 60, 70, 90, 90, 90}), 12.345678901234 * 60.0 * 70.0);
}

TEST(CellVolume, AnglesThatCannotCloseGiveNaNWithoutThrowing) {
  EXPECT_TRUE(std::isnan(cell_volume({10, 10, 10, 10, 10, 170})));
  EXPECT_TRUE(std::isnan(cell_volume_sd({10, 10, 10, 10, 10, 170}, {1, 1, 1, 1, 1, 1})));
}

struct SdCase {
  const char* what;
  std::array<double, 6> cell, sd;
  double volume, sd_volume, tolerance;
};

TEST(CellVolume, UncertaintyByFirstOrderPropagation) {
  const SdCase cases[] = {
      // Cubic 5.5592(9): V = a^3, sd = 3 a^2 sd_a / sqrt(3) = sqrt(3) a^2 sd_a.
      {"cubic",
       {5.5592, 5.5592, 5.5592, 90, 90, 90},
       {0.0009, 0.0009, 0.0009, 0, 0, 0},
       5.5592 * 5.5592 * 5.5592,
       std::sqrt(3.0) * 5.5592 * 5.5592 * 0.0009,
       1e-12},
      // Monoclinic: V = abc sin(beta), dV/dbeta = abc cos(beta); the published
      // 200 K volume of this crystal is 542.61(7).
      {"monoclinic",
       {10.272757, 4.673770, 11.309690, 90, 92.1849, 90},
       {0.000643, 0.000360, 0.000816, 0, 0.0068, 0},
       542.61176,
       0.06663,
       1e-4},
      // Only an angle uncertain in an orthogonal cell: the derivative is zero.
      {"right angle", {10, 20, 30, 90, 90, 90}, {0, 0, 0, 0.5, 0.5, 0.5}, 6000.0, 0.0, 0.0},
  };
  for (const SdCase& c : cases) {
    EXPECT_NEAR(cell_volume(c.cell), c.volume, c.volume * 1e-8) << c.what;
    EXPECT_NEAR(cell_volume_sd(c.cell, c.sd), c.sd_volume, c.tolerance) << c.what;
  }
}

}  // namespace
}  // namespace tkcell

namespace tkcell {
namespace {

// The volume as the triple product a . (b x c) of vectors built here, and its
// uncertainty by central differences of that product: every angle away from
// 90 degrees, so that each angle term counts.
double triple_product(const std::array<double, 6>& p) {
  const double r = std::numbers::pi / 180.0;
  const double ca = std::cos(p[3] * r), cb = std::cos(p[4] * r), cg = std::cos(p[5] * r),
               sg = std::sin(p[5] * r);
  const double cx = p[2] * cb, cy = p[2] * (ca - cb * cg) / sg;
  const double cz = std::sqrt(p[2] * p[2] - cx * cx - cy * cy);
  return p[0] * (p[1] * sg) * cz;  // a = (a, 0, 0), b = (b cg, b sg, 0)
}

TEST(CellVolume, TriclinicUncertaintyMatchesCentralDifferences) {
  const std::array<double, 6> cell{7.1, 8.3, 9.7, 82.0, 97.5, 104.2};
  const std::array<double, 6> sd{0.002, 0.003, 0.001, 0.05, 0.04, 0.03};
  double variance = 0.0;
  for (std::size_t j = 0; j < 6; ++j) {
    std::array<double, 6> up = cell, down = cell;
    const double h = 1e-6;
    up[j] += h;
    down[j] -= h;
    const double derivative = (triple_product(up) - triple_product(down)) / (2 * h);
    variance += derivative * derivative * sd[j] * sd[j];
  }
  EXPECT_NEAR(cell_volume(cell), triple_product(cell), 1e-10 * triple_product(cell));
  EXPECT_NEAR(cell_volume_sd(cell, sd), std::sqrt(variance), 1e-6 * std::sqrt(variance));
}

// A possible cell has every length from 0.5 to 10^5 A, every angle at
// least 1 degree from 0 and 180, and a volume of at least 1 A^3; the
// limits themselves are possible.
TEST(CellWithUncertainty, PossibleCellsAreWithinTheirLimits) {
  const std::pair<std::array<double, 6>, bool> cases[] = {
      {{10, 11, 12, 90, 90, 179.999}, false},  // real in double, NaN in single precision
      {{1e39, 11, 12, 90, 90, 90}, false},
      {{0.49, 11, 12, 90, 90, 90}, false},
      {{0.5, 11, 12, 90, 90, 90}, true},
      {{10, 11, 1e5, 90, 90, 90}, true},
      {{10, 11, 100000.1, 90, 90, 90}, false},
      {{10, 11, 12, 0.99, 90, 90}, false},
      {{10, 11, 12, 90, 179.01, 90}, false},
      {{10, 10, 10, 60, 60, 121}, false},  // the angles cannot close
      {{10, 10, 10, 90, 90, 179}, true},
      {{0.5, 0.5, 0.5, 90, 90, 90}, false},  // 0.125 A^3
      {{1, 1, 1, 90, 90, 90}, true},         // exactly 1 A^3
  };
  for (const auto& [cell, possible] : cases) {
    EXPECT_EQ(unit_cell(cell).possible(), possible)
        << cell[0] << " " << cell[2] << " " << cell[3] << " " << cell[4] << " " << cell[5];
  }
}

}  // namespace
}  // namespace tkcell

namespace tkcell {
namespace {

// A^T A is the metric tensor: the columns of the Cartesian matrix are the
// cell vectors, whatever frame they stand in.
TEST(UnitCell, CartesianColumnsGiveTheMetricTensor) {
  const std::array<double, 6> cells[] = {{7.1, 8.3, 9.7, 82.0, 97.5, 104.2},
                                         {10.27, 4.67, 11.31, 90, 92.18, 90},
                                         {5, 5, 12, 90, 90, 120}};
  for (const auto& parameters : cells) {
    const UnitCell cell = unit_cell(parameters);
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        double dot = 0.0;
        for (std::size_t k = 0; k < 3; ++k) dot += cell.cartesian[k][i] * cell.cartesian[k][j];
        EXPECT_NEAR(dot, cell.metric[i][j], 1e-10 * cell.metric[2][2]) << i << j;
      }
    }
    // z along c, x along a*: c has no x or y part, b no x part.
    EXPECT_EQ(cell.cartesian[0][2], 0.0);
    EXPECT_EQ(cell.cartesian[1][2], 0.0);
    EXPECT_EQ(cell.cartesian[0][1], 0.0);
  }
}

TEST(UnitCell, RightAnglesAreExactInEveryDerivedQuantity) {
  const UnitCell cell =
      unit_cell({10, 20, 30, 90, 90, 90}, std::array<double, 6>{1, 1, 1, 1, 1, 1});
  const Matrix3 diagonal{{{10, 0, 0}, {0, 20, 0}, {0, 0, 30}}};
  EXPECT_EQ(cell.cartesian, diagonal);
  const MetricTensor squares{{{100, 0, 0}, {0, 400, 0}, {0, 0, 900}}};
  EXPECT_EQ(cell.metric, squares);
  EXPECT_EQ(cell.volume, 6000.0);
}

TEST(UnitCell, EachImpossibleCellSaysWhy) {
  const struct {
    std::array<double, 6> parameters;
    const char* why;
  } cases[] = {
      {{0, 10, 10, 90, 90, 90}, "a length is not between 0.5 and 100000 A"},
      {{10, std::nan(""), 10, 90, 90, 90}, "a length is not between 0.5 and 100000 A"},
      {{1e200, 1e200, 1e200, 90, 90, 90}, "a length is not between 0.5 and 100000 A"},
      {{10, 10, 10, 0, 90, 90}, "an angle is not between 1 and 179 degrees"},
      {{10, 10, 10, 90, 180, 90}, "an angle is not between 1 and 179 degrees"},
      {{0.5, 0.5, 0.5, 90, 90, 90}, "its volume is below 1 A^3"},
      {{10, 10, 10, 10, 10, 170}, "its angles cannot close"},
  };
  for (const auto& c : cases) {
    const UnitCell cell = unit_cell(c.parameters);
    ASSERT_TRUE(cell.impossible) << c.why;
    EXPECT_EQ(*cell.impossible, c.why);
    EXPECT_TRUE(std::isnan(cell.volume)) << c.why;
  }
  EXPECT_FALSE(why_impossible({10, 10, 10, 60, 60, 60}));
}

}  // namespace
}  // namespace tkcell
