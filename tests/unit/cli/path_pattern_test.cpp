// Patterns for temperatures in paths: those the matcher can finish in
// bounded time pass, the others are refused before they are compiled.
#include "cli/path_pattern.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tkcell {
namespace {

TEST(PathPattern, BoundedPatternsPass) {
  for (const char* pattern :
       {R"((\d+(?:\.\d+)?)K)", R"(T(\d+))", R"(.*_(\d+)K_.*)", R"(([0-9]+)\s*K)", "(a|b)K",
        "(ab)?c", "x{2,5}", "[(]+", R"(\(+)", "a{,3}"}) {
    EXPECT_EQ(unbounded_pattern(pattern), std::nullopt) << pattern;
  }
}

TEST(PathPattern, UnboundedPatternsAreRefused) {
  const std::string deep = std::string(150, '(') + "a" + std::string(150, ')');
  const std::pair<std::string, const char*> cases[] = {
      {"(a+)+$", "nested quantifiers"},
      {"(a*b?)*c", "nested quantifiers"},
      {"(a|aa)*$", "nested quantifiers"},
      {"((ab)+c)+", "nested quantifiers"},
      {"(?:x+){2,}", "nested quantifiers"},
      {deep, "nest deeper than 100"},
      {R"((a)\1)", "refers back"},
      {"a*b*c*d*", "more than 3 unbounded"},
      {"a{100000}", "a count above 1000"},
      {std::string(1001, 'a'), "longer than 1000"},
      {".**", "nested quantifiers"},
      {".*?*", "nested quantifiers"},
      {"a?+", "nested quantifiers"},
      {"x{2}*", "nested quantifiers"},
      {"((a|))+", "nested quantifiers"},
      {"0{55555555555555500000", "a count above 1000"},
      {"x{2,99999999999999999999", "a count above 1000"},
      {R"((\d?)+.b)", "nested quantifiers"},
      {"[]+(a+)+", "nested quantifiers"},
  };
  for (const auto& [pattern, reason] : cases) {
    const auto why = unbounded_pattern(pattern);
    ASSERT_TRUE(why.has_value()) << pattern.substr(0, 40);
    EXPECT_NE(why->find(reason), std::string::npos) << *why;
  }
}

}  // namespace
}  // namespace tkcell
