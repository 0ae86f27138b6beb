// Splits an input file into records (lines) the way every reader of the
// program sees them: a record ends at LF; its text ends at the first CR or LF,
// so after a lone CR the rest of the line up to its LF is skipped; a last line
// without a line end is still a record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/input_file.hpp"

namespace tkcell {

// Something that hands out records one by one, for the free-form reader.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Delivers the next record's text; gives a read status.
  virtual int next_record(std::string& text) = 0;
};

class LineReader : public RecordSource {
 public:
  explicit LineReader(const InputFile& file, std::size_t block_size = 64 * 1024);

  int next_record(std::string& text) override { return read_record(text, std::string::npos); }

  // Reads the next record keeping at most `keep` bytes of its text; the rest
  // of the record is consumed all the same.
  int read_record(std::string& text, std::size_t keep);

  // Reads the next record into a text of fixed length: its first `text.size()`
  // bytes, blank-padded when the record is shorter.
  int read_line_into(std::string& text);

  // Back to the first record. False when the file cannot be repositioned.
  bool rewind();

  // Number (from 1) of the record last read, or being read when a read failed.
  long line_number() const noexcept { return line_number_; }
  const std::string& file_name() const noexcept { return file_->name(); }

 private:
  bool refill(int& status);

  const InputFile* file_;
  std::vector<char> block_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool end_of_data_ = false;
  long line_number_ = 0;
  std::string scratch_;
};

}  // namespace tkcell
