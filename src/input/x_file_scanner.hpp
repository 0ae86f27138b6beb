// Finds the unit cell and the mosaicity in a DENZO .x file: the first line
// whose columns 1-9 are exactly "unit cell" (or "mosaicity"), with the values
// read from its columns 10-256. Only the first 256 columns of a line count.
//
// Real .x files put these lines after the reflection list, in the last few
// percent of the file, so one forward scan in large blocks finds both: it
// looks only at line starts, keeps where each label first stands, and reads
// every byte at most once. The answers are those of two scans from the top.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "records/input_file.hpp"

namespace tkcell {

inline constexpr std::size_t x_line_columns = 256;
inline constexpr std::size_t x_label_columns = 9;
inline constexpr std::size_t x_scan_block_size = 256 * 1024;

// The first line of a label, as far as it counts: at most 256 columns, up to
// the first CR.
struct LabelledLine {
  bool found = false;
  long line_number = 0;
  std::string text;
};

enum class XLabel { unit_cell, mosaicity };

class XFile {
 public:
  // Opens the .x file (a refusal is a fault). `block` is the reading buffer,
  // shared by the whole run so that no file allocates its own.
  XFile(const std::string& name, std::vector<char>& block);
  XFile(const XFile&) = delete;
  XFile& operator=(const XFile&) = delete;

  const std::string& name() const noexcept { return file_.name(); }
  // The first line of the label, scanning on as far as needed. A read failure
  // is taken as the end of the file.
  const LabelledLine& first_line(XLabel label);

 private:
  LabelledLine& slot(XLabel label) { return label == XLabel::unit_cell ? unit_cell_ : mosaicity_; }
  void examine(const char* line, std::size_t length);
  void take_head(const char* from, std::size_t length);
  bool refill();

  InputFile file_;
  std::vector<char>& block_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool finished_ = false;  // end of the file, or a read failure
  long line_number_ = 0;
  // A line that runs past the end of the block: its counting columns so far.
  bool in_line_ = false;
  bool head_complete_ = false;
  std::size_t head_length_ = 0;
  std::array<char, x_line_columns> head_{};
  LabelledLine unit_cell_;
  LabelledLine mosaicity_;
};

// Fill the six cell parameters (a, b, c, alpha, beta, gamma) or the mosaicity
// from the file's first matching line; leave them untouched when the file has
// none. A value text that ends before all values are read ends the run with
// status 8; a value that is not a number ends it with the invalid-value status.
void recherche_unit_cell(XFile& x_file, std::array<float, 6>& cell);
void recherche_mosaicite(XFile& x_file, float& mosaicity);

}  // namespace tkcell
