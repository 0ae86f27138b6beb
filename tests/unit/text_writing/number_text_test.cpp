#include "text_writing/number_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace tkcell {
namespace {

// Exact binary values decide the rounding: 0.125 is a tie (to even), 2.675
// is stored just below 2.675, 0.375 is a tie that rounds up to even.
TEST(NumberText, FixedDecimalsAreCorrectlyRounded) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.125, 2, "0.12"},   {0.375, 2, "0.38"},   {2.675, 2, "2.67"},
      {-0.001, 2, "-0.00"}, {90.0, 4, "90.0000"}, {1e20, 1, "100000000000000000000.0"},
      {-4.93, 2, "-4.93"},  {5.0, 0, "5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_text(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
  }
}

TEST(NumberText, ShortestTextReadsBackToTheSameValue) {
  EXPECT_EQ(shortest_text(0.1), "0.1");
  EXPECT_EQ(shortest_text(250.3), "250.3");
  EXPECT_EQ(shortest_text(0.1f), "0.1");
  EXPECT_EQ(shortest_text(static_cast<double>(0.1f)), "0.10000000149011612");
  EXPECT_EQ(shortest_text(1e300), "1e+300");
}

}  // namespace
}  // namespace tkcell

namespace tkcell {
namespace {

// The examples of the IUCr convention, and the edges of its rule.
TEST(NumberText, ValuesWithUncertaintiesAsCrystallographersWriteThem) {
  struct Case {
    double value;
    std::optional<double> sd;
    const char* text;
  };
  const Case cases[] = {
      {10.272757, 0.000643, "10.2728(6)"},
      {542.6123, 0.0712, "542.61(7)"},
      {92.1849, 0.0068, "92.185(7)"},
      {0.0123, 0.0015, "0.0123(15)"},
      {67.27, 1.88, "67.3(19)"},
      {226941.11325964998, 39.09993570110748, "226941(39)"},
      {1234000, 12000, "1.234(12)e6"},
      {0.000148978, 5.7e-5, "0.00015(6)"},
      {2.2838e-7, 7.2e-7, "2(7)e-7"},
      {-4.86, 6.59, "-5(7)"},
      {1.0, 0.096, "1.00(10)"},  // 0.096 rounds to 0.10, whose digits are 10
      {90.0, 0.0, "90"},         // fixed by symmetry: as the file gives it
      {10.2728, std::nullopt, "10.2728"},
      {-10.000000000000002, 1.6e-14, "-10"},  // a perfect fit's rounding noise
      // The smallest subnormal sd: 10^-325 is 0, and its digits were "inf".
      {2.121995791e-314, 4.9406564584124654e-324, "2.121995791e-314"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_with_sd(c.value, c.sd), c.text) << c.value;
}

// Small coefficients in one form whatever their size: the value and its
// uncertainty scaled by the power of ten of the larger (rounded as above).
TEST(NumberText, SmallCoefficientsAlwaysTakeAnExponent) {
  const std::tuple<double, std::optional<double>, const char*> cases[] = {
      {1.5e-4, 6e-5, "1.5(6)e-4"},      // value_with_sd gives 0.00015(6)
      {1.3e-4, 1.1e-5, "1.30(11)e-4"},  // 11: two digits, one place further
      {2e-7, 7e-7, "2(7)e-7"},          // the uncertainty is the larger
      {-4e-5, 1.2e-4, "-0.4(12)e-4"},    {550.1, 1.2, "5.501(12)e2"},
      {1.5e-4, std::nullopt, "0.00015"},  // no uncertainty: the value alone
  };
  for (const auto& [value, sd, text] : cases) {
    EXPECT_EQ(value_with_sd_exponent(value, sd), text) << value;
  }
}

}  // namespace
}  // namespace tkcell
