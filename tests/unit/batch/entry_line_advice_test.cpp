// The advice for entry lines that are not valid, on buffer files written in
// the test.
#include "batch/entry_line_advice.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

struct AdviceCase {
  const char* what;
  std::string buffer;
  long after_line, failed_line;
  long line;
  const char* advice;
};

TEST(EntryLineAdvice, SaysWhatToDo) {
  const AdviceCase cases[] = {
      {"blanks in the name", "t\ns\na.x 100\nmy data.LP 210\n", 3, 4, 4,
       "a name with blanks must be quoted: 'my data.LP' 210"},
      {"a unit after the number", "t\ns\n100K/a.x 100K\n", 2, 3, 3,
       "100K is not a number: write the temperature in kelvin as a number"},
      {"no temperature", "t\ns\na.x 100\n\n100K\nb.x 200\n", 3, 6, 5,
       "has no temperature on its line (the read went on to line 6)"},
      {"a comment", "t\ns\n# cooling run\na.x 100\n", 2, 3, 3,
       "buffer files have no comment lines"},
      {"CR LF lines", "t\r\ns\r\nmy data.LP 210\r\n", 2, 3, 3,
       "a name with blanks must be quoted: 'my data.LP' 210"},
  };
  for (const AdviceCase& c : cases) {
    testing::TempDir dir;
    const std::string path = dir.write("s.buf", c.buffer);
    const EntryLineAdvice advice = advise_on_entry(path, c.after_line, c.failed_line);
    EXPECT_EQ(advice.line, c.line) << c.what;
    EXPECT_EQ(advice.advice, c.advice) << c.what;
  }
}

TEST(EntryLineAdvice, QuotesAtMost160Characters) {
  testing::TempDir dir;
  const std::string path = dir.write("s.buf", "t\ns\n" + std::string(5000, 'x') + " hot\n");
  const EntryLineAdvice advice = advise_on_entry(path, 2, 3);
  EXPECT_EQ(advice.text, std::string(160, 'x') + "...");
}

}  // namespace
}  // namespace tkcell
