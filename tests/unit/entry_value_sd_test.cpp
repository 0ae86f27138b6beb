// The sd after a buffer entry's value: what is one, what stays a comment,
// and the decimal comma that must never be read as an sd.
#include "input/entry_value_sd.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tkcell {
namespace {

struct SdCase {
  std::string value, after;  // the value's token and the rest of its line
  ValueSd::Kind kind;
  double sd;         // when kind is sd
  std::string text;  // what a warning quotes
};

TEST(EntryValueSd, ExactlyOneNumberAfterTheValueIsItsSd) {
  using K = ValueSd::Kind;
  const std::vector<SdCase> cases{
      {"1.65", " 0.05", K::sd, 0.05, "0.05"},
      {"1.65", ",0.05", K::sd, 0.05, "0.05"},      // 'p03.ins',1.65,0.05
      {"1.65", " , 0.05  ", K::sd, 0.05, "0.05"},  // blanks around the comma
      {"200", "\t2e-1", K::sd, 0.2, "2e-1"},       // a tab, an exponent
      {"200", " 0", K::sd, 0.0, "0"},              // an exact value
      {"200", ",0.5", K::sd, 0.5, "0.5"},          // a point in the second part
      {"200", ", 5", K::sd, 5.0, "5"},             // a blank after the comma
      {"200", "", K::none, 0, ""},                 // nothing
      {"200", " 0.5 K", K::none, 0, ""},           // two words: a comment
      {"200", " text after the temperature", K::none, 0, ""},
      {"200", " 'x'", K::none, 0, ""},              // not a number
      {"200", " 2*0.5", K::none, 0, ""},            // a repeat count is no number here
      {"200", ",5", K::decimal_comma, 0, "200,5"},  // 200,5
      {"-1", ",25", K::decimal_comma, 0, "-1,25"},  // a pressure's sign
      {"200", ",5 0.5", K::decimal_comma, 0, "200,5"},
      {"1.5", ",5", K::sd, 5.0, "5"},  // a point: no decimal comma
      {"2e2", ",5", K::sd, 5.0, "5"},  // an exponent: no decimal comma
      {"200", ",5e-1", K::sd, 0.5, "5e-1"},
      {"200", " -0.5", K::negative, 0, "-0.5"},
      {"200", ",-0.5", K::negative, 0, "-0.5"},
      {"200", " 1e999", K::not_finite, 0, "1e999"},  // beyond a double
      {"200", " NaN", K::not_finite, 0, "NaN"},
      {"200", " -inf", K::not_finite, 0, "-inf"},
  };
  for (const SdCase& c : cases) {
    const ValueSd read = value_sd(c.value, c.after);
    const std::string line = "[" + c.value + c.after + "]";
    EXPECT_EQ(read.kind, c.kind) << line;
    if (c.kind == K::sd) {
      EXPECT_DOUBLE_EQ(read.sd, c.sd) << line;
    }
    if (c.kind != K::none) {
      EXPECT_EQ(read.text, c.text) << line;
    }
  }
}

}  // namespace
}  // namespace tkcell
