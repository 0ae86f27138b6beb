// Whole-line records from files: line ends, truncation, rewind, and lines
// that straddle the reader's blocks.
#include "records/line_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/read_status.hpp"
#include "records/run_fault.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

using namespace std::string_view_literals;

// Writes small files into a temporary directory and checks the records a LineReader takes from
// them. all_records gathers records with next_record until the status is no longer read_ok, then
// asks once more, so the end of file has to be reported again and a stop for some other reason
// shows up. The table of splits runs through it at several block sizes, while the later tests
// drive one reader by hand through read_line_into and rewind.
std::vector<std::string> all_records(const std::string& path, std::size_t block_size) {
  const InputFile file = InputFile::open(path);
  LineReader reader(file, block_size);
  std::vector<std::string> records;
  std::string text;
  while (reader.next_record(text) == read_ok) records.push_back(text);
  EXPECT_EQ(reader.next_record(text), read_end_of_file);
  return records;
}

TEST(LineReader, SplitsRecordsAtLineFeedsWhateverTheBlockSize) {
  testing::TempDir dir;
  const struct {
    std::string_view bytes;
    std::vector<std::string> records;
  } cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},         // last line without a line end
      {"abc\rdef\nxyz\n", {"abc", "xyz"}},  // lone CR: the rest of the line is skipped
      {"\n\n", {"", ""}},
      {"\r\r\r", {""}},
      {"", {}},
      {"a\0b\n"sv, {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write("f.txt", c.bytes);
    // A block of 1 puts a boundary between every two bytes, so the CR and LF of "one\r\n" arrive
    // in different blocks; 65536 holds each case whole.
    for (std::size_t block : {1u, 2u, 3u, 7u, 65536u}) {
      EXPECT_EQ(all_records(path, block), c.records) << "block " << block;
    }
  }
}

TEST(LineReader, FixedLengthTextKeepsTheFirstCharactersAndMovesOn) {
  testing::TempDir dir;
  const std::string long_line(200, 'x');
  const std::string path = dir.write("f.txt", long_line + "\nshort\n");
  const InputFile file = InputFile::open(path);
  LineReader reader(file, 16);
  std::string text(128, '?');
  ASSERT_EQ(reader.read_line_into(text), read_ok);
  EXPECT_EQ(text, std::string(128, 'x'));
  ASSERT_EQ(reader.read_line_into(text), read_ok);
  // Starting at "short" shows that the 72 characters beyond 128 went with their line; 128 - 5
  // leaves 123 blanks of padding.
  EXPECT_EQ(text, "short" + std::string(123, ' '));
  // Lines count, not blocks: the first line alone spans 13 blocks of 16 bytes.
  EXPECT_EQ(reader.line_number(), 2);
  EXPECT_EQ(reader.read_line_into(text), read_end_of_file);
  EXPECT_EQ(text, "short" + std::string(123, ' '));  // untouched at end of file
}

TEST(LineReader, RewindReturnsToTheFirstRecord) {
  testing::TempDir dir;
  const std::string path = dir.write("f.txt", "first\nsecond\n");
  const InputFile file = InputFile::open(path);
  LineReader reader(file);
  std::string text;
  while (reader.next_record(text) == read_ok) {
  }
  ASSERT_TRUE(reader.rewind());
  ASSERT_EQ(reader.next_record(text), read_ok);
  EXPECT_EQ(text, "first");
  // The count starts again too; carried on from the two records already read, it would be 3.
  EXPECT_EQ(reader.line_number(), 1);
}

TEST(LineReader, ReadingADirectoryIsRefused) {
  testing::TempDir dir;
  EXPECT_THROW(InputFile::open(dir.path().string()), RunFault);
  EXPECT_THROW(InputFile::open(dir.file("missing")), RunFault);
}

}  // namespace
}  // namespace tkcell
