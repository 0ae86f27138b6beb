#include "text_writing/number_text.hpp"

#include <gtest/gtest.h>

#include <string>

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
