// Text helpers: trimming, fixed-length copies and blank-padded comparison.
#include "records/text.hpp"

#include <gtest/gtest.h>

namespace tkcell {
namespace {

TEST(Text, TrimRemovesTrailingBlanksOnly) {
  EXPECT_EQ(f_trim("  title  "), "  title");
  EXPECT_EQ(f_trim("     "), "");
  EXPECT_EQ(f_trim(""), "");
  EXPECT_EQ(f_trim("tab\t"), "tab\t");
}

TEST(Text, ScmovCutsOrPads) {
  EXPECT_EQ(f_scmov("abcdef", 4), "abcd");
  EXPECT_EQ(f_scmov("ab", 4), "ab  ");
  EXPECT_EQ(f_scmov("", 3), "   ");
}

TEST(Text, CcompComparesAsIfBlankPadded) {
  EXPECT_EQ(f_ccomp("y", "y               "), 0);
  EXPECT_EQ(f_ccomp("volume   ", "volume"), 0);
  // cell_a against cell_alpha: the padding blank meets the letter l.
  EXPECT_EQ(f_ccomp("cell_a", "cell_alpha"), ' ' - 'l');
  EXPECT_EQ(f_ccomp("cell_alpha", "cell_a"), 'l' - ' ');
  EXPECT_EQ(f_ccomp("Y", "y"), 'Y' - 'y');
  // Bytes compare unsigned.
  EXPECT_GT(f_ccomp("\xE9", "a"), 0);
  // Zero bytes are not blanks.
  EXPECT_NE(f_ccomp(std::string(16, '\0'), "y"), 0);
}

}  // namespace
}  // namespace tkcell
