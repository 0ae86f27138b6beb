// Settings of a cell: the change of basis found against cells written by
// hand in another setting, and the cell it gives back.
#include "analysis/cell_setting.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tkcell {
namespace {

TEST(CellSetting, MetricTensorOfAMonoclinicCellByHand) {
  const MetricTensor g = metric_tensor({10, 20, 30, 90, 120, 90});
  // a.c = 10 * 30 * cos 120 = -150; the right angles give exact zeros.
  EXPECT_EQ(g[0][0], 100.0);
  EXPECT_EQ(g[1][1], 400.0);
  EXPECT_EQ(g[2][2], 900.0);
  EXPECT_NEAR(g[0][2], -150.0, 1e-12);
  EXPECT_EQ(g[0][1], 0.0);
  EXPECT_EQ(g[1][2], 0.0);
}

struct SettingCase {
  const char* what;
  std::array<double, 6> reference, cell;
  const char* basis;
};

TEST(CellSetting, AnotherSettingIsFoundAndTheSameOneIsKept) {
  const SettingCase cases[] = {
      {"a and b swapped",
       {50, 60, 70, 90, 90, 90},
       {60.01, 50.02, 70.01, 90, 90, 90},
       "(b, a, -c)"},
      {"obtuse beta for acute", {10, 20, 30, 90, 80, 90}, {10, 20, 30, 90, 100, 90}, "(a, -b, -c)"},
      {"the same setting, a little longer",
       {50, 60, 70, 90, 90, 90},
       {50.1, 60.1, 70.1, 90, 90, 90},
       "(a, b, c)"},
      // Tetragonal: a and b swapped fit no better than as it is.
      {"equal edges stay", {50, 50, 70, 90, 90, 90}, {50.1, 50.1, 70.1, 90, 90, 90}, "(a, b, c)"},
      // Near the reference already: a better fit elsewhere must be ten times better.
      {"pseudo-tetragonal",
       {50, 50.05, 70, 90, 90, 90},
       {50.06, 50.0, 70, 90, 90, 90},
       "(a, b, c)"},
  };
  for (const SettingCase& c : cases) {
    const SettingMatch match = match_setting(metric_tensor(c.cell), metric_tensor(c.reference));
    EXPECT_EQ(basis_text(match.basis), c.basis) << c.what;
    EXPECT_LE(match.distance, match.identity_distance) << c.what;
  }
}

TEST(CellSetting, ASignedPermutationMovesValuesAndUncertaintiesExactly) {
  const UnitCell cell =
      unit_cell({60, 50, 70, 91, 92, 93}, std::array<double, 6>{1, 2, 3, 4, 5, 6});
  // New a = old b, new b = old a, new c = -old c: the angle between new b and
  // c is the old one between a and -c, 180 - beta, and so on.
  const UnitCell moved = cell_in_setting(cell, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}});
  const std::array<double, 6> expected{50, 60, 70, 180 - 92, 180 - 91, 93};
  EXPECT_EQ(moved.parameters, expected);
  ASSERT_TRUE(moved.sd.has_value());
  const std::array<double, 6> expected_sd{2, 1, 3, 5, 4, 6};
  EXPECT_EQ(*moved.sd, expected_sd);
  EXPECT_NEAR(moved.volume, cell.volume, 1e-9 * cell.volume);
}

TEST(CellSetting, AnyOtherChangeOfBasisDropsTheUncertainties) {
  const UnitCell cell =
      unit_cell({10, 10, 20, 90, 90, 90}, std::array<double, 6>{1, 1, 1, 0, 0, 0});
  // a' = a + b, b' = -a + b: a square base turned by 45 degrees.
  const UnitCell moved = cell_in_setting(cell, {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}});
  EXPECT_FALSE(moved.sd.has_value());
  EXPECT_NEAR(moved.parameters[0], std::sqrt(200.0), 1e-12);
  EXPECT_NEAR(moved.parameters[1], std::sqrt(200.0), 1e-12);
  EXPECT_NEAR(moved.parameters[5], 90.0, 1e-12);
  EXPECT_NEAR(moved.volume, 2 * cell.volume, 1e-9);
  EXPECT_EQ(basis_list(identity_basis, ","), "a,b,c");
  EXPECT_EQ(basis_text({{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}), "(a+b, -a+b, c)");
}

TEST(CellSetting, ImpossibleCellsHaveNoVolume) {
  const std::array<double, 6> impossible[] = {{10, 10, 10, 10, 10, 170},
                                              {0, 10, 10, 90, 90, 90},
                                              {10, -1, 10, 90, 90, 90},
                                              {10, 10, 10, 0, 90, 90},
                                              {10, 10, 10, 90, 180, 90}};
  for (const auto& cell : impossible) {
    const UnitCell checked = unit_cell(cell, std::nullopt);
    EXPECT_FALSE(checked.possible()) << cell[0] << " " << cell[3];
    EXPECT_TRUE(std::isnan(checked.volume));
  }
  EXPECT_TRUE(unit_cell({10, 10, 10, 60, 60, 60}, std::nullopt).possible());
}

}  // namespace
}  // namespace tkcell
