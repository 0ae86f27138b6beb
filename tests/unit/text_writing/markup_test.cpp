#include "text_writing/markup.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tkcell {
namespace {

TEST(Markup, TextIsEscapedAndOldTitlesBecomeUtf8) {
  EXPECT_EQ(escape_markup("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
  EXPECT_EQ(escape_markup("Temp\xE9rature"), "Temp\xC3\xA9rature");
  EXPECT_EQ(escape_markup("\xC3\x85"), "\xC3\x85");
  EXPECT_EQ(escape_markup(std::string("bell\x07", 5)), "bell");
}

}  // namespace
}  // namespace tkcell
