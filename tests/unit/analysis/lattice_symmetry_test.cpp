// The lattice system of textbook cells of the seven systems, each as given
// and in a setting that is not reduced (new axes that are sums of the old
// ones, the metric carried over as M G M^T), and the twofold axes each
// system has (Le Page 1982: 9, 7, 5, 3, 3, 1, 0).
#include "analysis/lattice_symmetry.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tkcell {
namespace {

using Cell = std::array<double, 6>;
constexpr double radians = 3.14159265358979323846 / 180.0;

// The cell of the axes a' = a, b' = a + b, c' = a + b + c.
Cell unreduced(const Cell& c) {
  const double ca = std::cos(c[3] * radians), cb = std::cos(c[4] * radians),
               cg = std::cos(c[5] * radians);
  const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                          {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                          {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
  const int m[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
  double h[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) h[i][j] += m[i][k] * g[k][l] * m[j][l];
  const double a = std::sqrt(h[0][0]), b = std::sqrt(h[1][1]), cc = std::sqrt(h[2][2]);
  return {a,
          b,
          cc,
          std::acos(h[1][2] / (b * cc)) / radians,
          std::acos(h[0][2] / (a * cc)) / radians,
          std::acos(h[0][1] / (a * b)) / radians};
}

TEST(LatticeSymmetry, TextbookCellsOfTheSevenSystems) {
  struct Case {
    Cell cell;
    LatticeSystem system;
    int axes;
  };
  const Case cases[] = {
      {{5.4, 5.4, 5.4, 90, 90, 90}, LatticeSystem::cubic, 9},
      {{4.9134, 4.9134, 5.4052, 90, 90, 120}, LatticeSystem::hexagonal, 7},  // alpha quartz
      {{5.5, 5.5, 5.5, 70, 70, 70}, LatticeSystem::rhombohedral, 3},
      {{4.1771, 4.1771, 2.669, 90, 90, 90}, LatticeSystem::tetragonal, 5},   // stishovite
      {{3.96, 4.0131, 2.5886, 90, 90, 90}, LatticeSystem::orthorhombic, 3},  // at 52.7 GPa
      {{10.2728, 4.6738, 11.3097, 90, 92.1849, 90}, LatticeSystem::monoclinic, 1},
      {{5.1, 6.2, 7.3, 80, 85, 95}, LatticeSystem::triclinic, 0},
  };
  for (const Case& c : cases) {
    for (const Cell& cell : {c.cell, unreduced(c.cell)}) {
      const LatticeSymmetry found = lattice_symmetry(cell);
      EXPECT_EQ(lattice_system_name(found.system), lattice_system_name(c.system))
          << cell[0] << " " << cell[1] << " " << cell[2] << " " << cell[3] << " " << cell[4] << " "
          << cell[5];
      EXPECT_EQ(found.twofold_axes, c.axes) << lattice_system_name(c.system);
    }
  }
}

// Cells at the possible cell's limits (edges of 0.5 and 10^5 A), each
// system worked out by hand. Rows such as a + c lie within a thousandth of
// a degree of c and were counted as further twofold axes (a tetragonal
// needle was "cubic, 45 axes"); and c less 10^5 b, the reduced cell's
// third edge, is more steps than gemmi's reduction takes.
TEST(LatticeSymmetry, CellsOfVeryUnequalEdges) {
  struct Case {
    const char* what;
    Cell cell;
    LatticeSystem system;
    int axes;
  };
  const Case cases[] = {
      {"a tetragonal needle", {0.5, 0.5, 1e5, 90, 90, 90}, LatticeSystem::tetragonal, 5},
      {"a tetragonal plate", {0.5, 1e5, 1e5, 90, 90, 90}, LatticeSystem::tetragonal, 5},
      {"a hexagonal plate", {1e5, 1e5, 0.5, 90, 90, 120}, LatticeSystem::hexagonal, 7},
      // b = c: a centred rectangular net, a at right angles to it.
      {"b = c at 179 degrees", {0.5, 1e5, 1e5, 179, 90, 90}, LatticeSystem::orthorhombic, 3},
      // c - 10^5 b is at right angles to b (b.c = 10^5 b^2), and a to both.
      {"c at 60 degrees to b", {0.5, 0.5, 1e5, 60, 90, 90}, LatticeSystem::tetragonal, 5},
      {"the largest face-centred cubic", {1e5, 1e5, 1e5, 60, 60, 60}, LatticeSystem::cubic, 9},
  };
  for (const Case& c : cases) {
    const LatticeSymmetry found = lattice_symmetry(c.cell);
    EXPECT_EQ(lattice_system_name(found.system), lattice_system_name(c.system)) << c.what;
    EXPECT_EQ(found.twofold_axes, c.axes) << c.what;
  }
}

// Le Page's obliquity by hand: in a rectangular a x b net the row [110]
// points at atan(b/a) from a and the plane normal (110) at atan(a/b), so
// the nearly tetragonal cell's diagonal axes are 2 atan(b/a) - 90 degrees
// off (0.570 degrees for b = 1.01 a), the largest of its five; a cell in
// its exact symmetry has none.
TEST(LatticeSymmetry, TheLargestObliquityIsTheDiagonalsByHand) {
  const double pi = 3.14159265358979323846;
  const double expected = (2.0 * std::atan(1.01) - 0.5 * pi) * 180.0 / pi;
  const LatticeSymmetry near = lattice_symmetry({4.00, 4.04, 6.0, 90, 90, 90}, 1.0);
  EXPECT_EQ(near.twofold_axes, 5);
  EXPECT_NEAR(near.largest_obliquity, expected, 1e-9);
  EXPECT_NEAR(lattice_symmetry({4.00, 4.04, 6.0, 90, 90, 90}).largest_obliquity, 0.0, 1e-9);
  EXPECT_NEAR(lattice_symmetry({5.4, 5.4, 5.4, 90, 90, 90}).largest_obliquity, 0.0, 1e-9);
}

TEST(LatticeSymmetry, ToleranceOfTheObliquity) {
  // a and b 0.1 % apart: [110] is 0.057 degrees from (110), within 0.1.
  EXPECT_EQ(lattice_symmetry({4.000, 4.004, 6.0, 90, 90, 90}).system, LatticeSystem::tetragonal);
  // 1 % apart: 0.57 degrees.
  EXPECT_EQ(lattice_symmetry({4.00, 4.04, 6.0, 90, 90, 90}).system, LatticeSystem::orthorhombic);
  EXPECT_EQ(lattice_symmetry({4.00, 4.04, 6.0, 90, 90, 90}, 1.0).system, LatticeSystem::tetragonal);
}

}  // namespace
}  // namespace tkcell
