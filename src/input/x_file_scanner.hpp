// Finds the unit cell and the mosaicity in a DENZO .x file: the first line
// whose columns 1-9 are exactly "unit cell" (or "mosaicity"), with the values
// read from its columns 10-256. Only the first 256 columns of a line count.
//
// Real .x files put these lines after the reflection list, in the last few
// percent of the file, so one forward scan in large blocks finds both: it
// stops only at the letters that can begin a label, keeps where each label
// first stands, and reads every byte at most once. The answers are those of
// two line-by-line scans from the top; line numbers, needed only to report a
// bad line, are counted when asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/free_form.hpp"
#include "records/input_file.hpp"

namespace tkcell {

inline constexpr std::size_t x_line_columns = 256;
inline constexpr std::size_t x_label_columns = 9;
inline constexpr std::size_t x_scan_read_size = 128 * 1024;

// The first line of a label, as far as it counts: at most 256 columns, up to
// the first CR.
struct LabelledLine {
  bool found = false;
  std::uint64_t offset = 0;  // of its first byte in the file
  std::string text;
};

enum class XLabel { unit_cell, mosaicity };

class XFile {
 public:
  // Opens the .x file (a refusal is a fault). `block` is the reading buffer,
  // shared by the whole run so that no file allocates its own; each read asks
  // for `read_size` bytes.
  XFile(const std::string& name, std::vector<char>& block, std::size_t read_size = x_scan_read_size)
      : XFile(InputFile::open(name), block, read_size) {}
  XFile(InputFile file, std::vector<char>& block, std::size_t read_size = x_scan_read_size);
  XFile(const XFile&) = delete;
  XFile& operator=(const XFile&) = delete;

  const std::string& name() const noexcept { return file_.name(); }
  const InputFile& file() const noexcept { return file_; }
  // The file's first bytes, as one read gives them (reading them when the
  // scan has not begun), for callers that recognise a file by its start.
  std::string_view first_bytes();
  // The whole file when one read held it and the scan has reached its end
  // (the block still holds those bytes); nothing otherwise.
  std::optional<std::string_view> whole_file() const;
  // The first line of the label, scanning on as far as needed. A read failure
  // is taken as the end of the file.
  const LabelledLine& first_line(XLabel label);
  // Whether a read failed (the scan took it as the end of the file), and its
  // errno.
  bool read_failed() const noexcept { return read_failed_; }
  int read_error() const noexcept { return read_error_; }
  // Number (from 1) of the line that starts at `offset`; reads the file again.
  long line_number(std::uint64_t offset) const;

 private:
  LabelledLine& slot(XLabel label) { return label == XLabel::unit_cell ? unit_cell_ : mosaicity_; }
  LabelledLine* match(const char* line, std::size_t length);
  void look_at_next_candidate();
  void complete_pending_line();
  bool refill(std::size_t keep_from);

  InputFile file_;
  std::vector<char>& block_;
  std::size_t read_size_;
  std::size_t begin_ = 0;           // where the scan goes on in block_
  std::size_t end_ = 0;             // end of the bytes held in block_
  std::uint64_t block_offset_ = 0;  // file offset of block_[0]
  char byte_before_block_ = '\n';   // the start of the file counts as a line start
  bool end_of_data_ = false;
  bool finished_ = false;  // nothing more to read: end of the file or a read failure
  bool read_failed_ = false;
  int read_error_ = 0;
  // A labelled line whose line end has not been read yet: it counts only as a
  // whole line, as a line-by-line reader would deliver it.
  LabelledLine* pending_ = nullptr;
  LabelledLine unit_cell_;
  LabelledLine mosaicity_;
  std::size_t first_read_ = 0;  // bytes the first read gave
  std::uint64_t total_read_ = 0;
  bool read_once_ = false;
};

// Fill the six cell parameters (a, b, c, alpha, beta, gamma) or the mosaicity
// from the file's first matching line; leave them untouched when the file has
// none. A value text that ends before all values are read ends the run with
// status 8; a value that is not a number ends it with the invalid-value status.
void recherche_unit_cell(XFile& x_file, std::array<float, 6>& cell);
void recherche_mosaicite(XFile& x_file, float& mosaicity);
// The same reads keeping each value's text, which stays empty when the file
// has no such line.
void recherche_unit_cell(XFile& x_file, std::array<RealWithText, 6>& cell);
void recherche_mosaicite(XFile& x_file, RealWithText& mosaicity);

}  // namespace tkcell
