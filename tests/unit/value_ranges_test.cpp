// The ranges of the numbers a batch run reads, at their edges: what is in,
// what is out and why, for a temperature, a pressure and a charge series.
#include "series/value_ranges.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tkcell {
namespace {

Observation observed(double x, std::array<double, 6> cell,
                     std::optional<std::array<double, 6>> sd = std::nullopt,
                     std::optional<double> mosaicity = std::nullopt) {
  Observation observation;
  observation.x = {x, static_cast<float>(x)};
  for (std::size_t i = 0; i < 6; ++i) {
    observation.contents.cell[i] = {cell[i], static_cast<float>(cell[i])};
  }
  observation.contents.cell_sd = sd;
  if (mosaicity) observation.contents.mosaicity = FileNumber{*mosaicity, 0.0f};
  observation.cell = unit_cell(cell, sd);
  return observation;
}

constexpr std::array<double, 6> good_cell{10, 12, 14, 90, 95, 90};
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ValueRanges, EveryNumberOfAnEntryIsCheckedAgainstItsRange) {
  using Sd = std::array<double, 6>;
  const struct {
    const char* what;
    SeriesVariable variable;
    Observation observation;
    const char* reason;  // empty: within every range
  } cases[] = {
      {"a plain entry", SeriesVariable::temperature,
       observed(100, good_cell, Sd{1e-3, 1e-3, 1e-3, 0, 1e-2, 0}, 0.3), ""},
      {"the lowest temperature", SeriesVariable::temperature, observed(1e-3, good_cell), ""},
      {"the highest temperature", SeriesVariable::temperature, observed(1e4, good_cell), ""},
      {"a temperature that overflowed", SeriesVariable::temperature, observed(inf, good_cell),
       "temperature 1e309 K is outside 0.001 to 10000 K"},
      {"a temperature scaled by 1e-300", SeriesVariable::temperature, observed(1e-298, good_cell),
       "temperature 1e309 K is outside 0.001 to 10000 K"},
      {"0 K", SeriesVariable::temperature, observed(0, good_cell),
       "temperature 1e309 K is outside 0.001 to 10000 K"},
      {"ambient pressure", SeriesVariable::pressure, observed(1e-4, good_cell), ""},
      {"0 GPa", SeriesVariable::pressure, observed(0, good_cell), ""},
      {"-5 GPa", SeriesVariable::pressure, observed(-5, good_cell), ""},
      {"a pressure of 1e-300 GPa", SeriesVariable::pressure, observed(1e-300, good_cell),
       "pressure 1e309 GPa is outside -5 to 1000 GPa (0, or 1e-9 GPa or more from it)"},
      {"1001 GPa", SeriesVariable::pressure, observed(1001, good_cell),
       "pressure 1e309 GPa is outside -5 to 1000 GPa (0, or 1e-9 GPa or more from it)"},
      {"a ZERR sd of 1e200", SeriesVariable::pressure,
       observed(1, good_cell, Sd{1e200, 1e-3, 1e-3, 0, 1e-2, 0}),
       "the sd 1e+200 of a 10 is neither 0 nor from 1e-12 times the value to the value"},
      {"a ZERR sd of 1e-200", SeriesVariable::pressure,
       observed(1, good_cell, Sd{1e-3, 1e-200, 1e-3, 0, 1e-2, 0}),
       "the sd 1e-200 of b 12 is neither 0 nor from 1e-12 times the value to the value"},
      {"the start of a charge", SeriesVariable::charge, observed(0, good_cell), ""},
      {"a charge counted from the charged state", SeriesVariable::charge,
       observed(-242.4, good_cell), ""},
      {"lithium metal's 3860 mAh/g", SeriesVariable::charge, observed(3860, good_cell), ""},
      {"a charge in mAh/kg", SeriesVariable::charge, observed(2.424e5, good_cell),
       "charge 1e309 mAh/g is outside -10000 to 10000 mAh/g (0, or 1e-9 mAh/g or more from it)"},
      {"a charge of 1e-300 mAh/g", SeriesVariable::charge, observed(1e-300, good_cell),
       "charge 1e309 mAh/g is outside -10000 to 10000 mAh/g (0, or 1e-9 mAh/g or more from it)"},
      {"a mosaicity of 1e400", SeriesVariable::temperature,
       observed(100, good_cell, std::nullopt, inf),
       "the mosaicity above the largest double is outside 0 or 1e-6 to 90 degrees"},
      {"a subnormal mosaicity (a picture's axis had no span)", SeriesVariable::temperature,
       observed(100, good_cell, std::nullopt, 1e-320),
       "the mosaicity 1e-320 is outside 0 or 1e-6 to 90 degrees"},
  };
  for (const auto& c : cases) {
    const auto reason = out_of_range(c.observation, c.variable, "1e309");
    EXPECT_EQ(reason.value_or(""), c.reason) << c.what;
  }
}

// Cells beyond the possible-cell limits are left out as impossible cells
// (a = 1e200 gave the far-entry check a distance of inf).
TEST(ValueRanges, CellsBeyondThePossibleCellsAreNotPossible) {
  for (const auto& cell : {std::array<double, 6>{1e200, 12, 14, 90, 95, 90},
                           std::array<double, 6>{2.121995791e-314, 12, 14, 90, 95, 90},
                           std::array<double, 6>{10, 12, 14, 90, 179.5, 90}}) {
    EXPECT_FALSE(observed(100, cell).cell.possible()) << cell[0] << " " << cell[4];
  }
}

TEST(ValueRanges, AnSdOfXIsZeroOrWithinItsRange) {
  const struct {
    double sd, x;
    SeriesVariable variable;
    bool in_range;
  } cases[] = {
      {0.5, 100, SeriesVariable::temperature, true},
      {0.0, 100, SeriesVariable::temperature, true},
      {1e-10, 100, SeriesVariable::temperature, true},
      {1e-11, 100, SeriesVariable::temperature, false},  // below 1e-12 x 100 K
      {1e4, 100, SeriesVariable::temperature, true},
      {1e300, 100, SeriesVariable::temperature, false},
      {0.05, 0, SeriesVariable::pressure, true},
      {1e-13, 0, SeriesVariable::pressure, false},  // below 1e-12 GPa
      {1e3, 2, SeriesVariable::pressure, true},
      {1001, 2, SeriesVariable::pressure, false},
      {inf, 2, SeriesVariable::pressure, false},
      {std::nan(""), 2, SeriesVariable::pressure, false},
      {0.01, 0, SeriesVariable::charge, true},
      {1e4, 100, SeriesVariable::charge, true},
      {1.5e4, 100, SeriesVariable::charge, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(x_sd_in_range(c.sd, c.x, c.variable), c.in_range) << c.sd << " of " << c.x;
  }
}

}  // namespace
}  // namespace tkcell
