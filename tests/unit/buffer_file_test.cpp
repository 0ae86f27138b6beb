// The buffer file: title lines, the counting pass and entry reading.
#include "input/buffer_file.hpp"

#include <gtest/gtest.h>

#include "records/read_status.hpp"
#include "records/run_fault.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

std::string padded(const std::string& value, std::size_t length) {
  return value + std::string(length - value.size(), ' ');
}

struct CountCase {
  const char* what;
  std::string bytes;
  std::int32_t count;
};

TEST(BufferFile, CountingPassCountsEveryLineAfterTheTitles) {
  testing::TempDir dir;
  const CountCase cases[] = {
      {"two lines only", "title\nsecond\n", 0},
      {"last line without line end", "title\nsecond\na.x 1\nb.x 2", 2},
      {"blank lines count", "title\nsecond\na.x 1\n\n   \nb.x 2\n\n", 5},
      {"faulty lines count", "title\nsecond\na.x 1\nb.x hot\nc.x 3\n", 3},
      {"CR LF", "title\r\nsecond\r\na.x 1\r\n", 1},
  };
  for (const CountCase& c : cases) {
    BufferFile buffer(dir.write("b.buf", c.bytes));
    std::string title, second;
    read_title_lines(buffer, title, second);
    EXPECT_EQ(counting_pass(buffer, title, second), c.count) << c.what;
    EXPECT_EQ(title, padded("title", 128)) << c.what;
    EXPECT_EQ(buffer.lines().line_number(), 2) << c.what << ": must stand after line 2";
  }
}

TEST(BufferFile, TitleLineIsCutOrPaddedTo128) {
  testing::TempDir dir;
  BufferFile buffer(dir.write("b.buf", std::string(200, 'T') + "\n  second  \n"));
  std::string title, second;
  read_title_lines(buffer, title, second);
  EXPECT_EQ(title, std::string(128, 'T'));
  EXPECT_EQ(second, padded("  second", 128));
}

TEST(BufferFile, FewerThanTwoLinesIsEndOfInput) {
  testing::TempDir dir;
  for (const char* bytes : {"", "only a title\n"}) {
    BufferFile buffer(dir.write("b.buf", bytes));
    std::string title, second;
    try {
      read_title_lines(buffer, title, second);
      ADD_FAILURE() << "no fault for [" << bytes << "]";
    } catch (const RunFault& fault) {
      EXPECT_EQ(fault.status(), 12);
      EXPECT_NE(std::string(fault.what()).find("b.buf"), std::string::npos);
    }
  }
}

TEST(BufferFile, EntriesKeepWhatTheyLeaveOutAndStopAtAFaultyLine) {
  testing::TempDir dir;
  BufferFile buffer(dir.write("b.buf",
                              "title\nsecond\n"
                              "TK_0001.x  293.0\n"
                              "\n"
                              "TK_0002.x\t250\n"
                              ",200.5   comma first: the name stays\n"
                              "'name with blanks.x' 150\n"
                              "dir/TK_0003.x 100\n"
                              "TK_0004.x hot\n"
                              "TK_0005.x 50\n"));
  std::string title, second;
  read_title_lines(buffer, title, second);
  ASSERT_EQ(counting_pass(buffer, title, second), 8);

  std::string name(64, ' ');
  float temperature = 0.0f;
  const struct {
    int status;
    std::string name;
    float temperature;
    long line;
  } expected[] = {
      {read_ok, "TK_0001.x", 293.0f, 3},
      {read_ok, "TK_0002.x", 250.0f, 5},  // the blank line is passed over
      {read_ok, "TK_0002.x", 200.5f, 6},
      {read_ok, "name with blanks.x", 150.0f, 7},
      {read_ok, "dir", 150.0f, 8},  // the slash ends the entry
      {read_invalid_value, "TK_0004.x", 150.0f, 9},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(read_buffer_entry(buffer, name, temperature), e.status) << e.name;
    EXPECT_EQ(name, padded(e.name, 64));
    EXPECT_EQ(temperature, e.temperature) << e.name;
    EXPECT_EQ(buffer.lines().line_number(), e.line) << e.name;
  }
}

TEST(BufferFile, EndOfFileAfterTheLastEntry) {
  testing::TempDir dir;
  BufferFile buffer(dir.write("b.buf", "title\nsecond\na.x 1"));
  std::string title, second, name(64, ' ');
  float temperature = 0.0f;
  read_title_lines(buffer, title, second);
  EXPECT_EQ(read_buffer_entry(buffer, name, temperature), read_ok);
  EXPECT_EQ(read_buffer_entry(buffer, name, temperature), read_end_of_file);
}

}  // namespace
}  // namespace tkcell
