// Reads one entry's processing file into what the run keeps of it.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "formats/file_contents.hpp"
#include "records/input_file.hpp"

namespace tkcell {

// An entry is dropped when a, the first cell parameter, is below this (the
// single-precision value nearest 0.0001); NaN is not below it.
inline constexpr float skip_threshold = 0.0001f;
inline bool below_skip_threshold(float a) {
  return a < skip_threshold;
}

// Why a file gives no cell: said in words a user understands, to follow the
// file's name ("has no unit cell line").
struct NoCell {
  std::string reason;
};

// What an entry's file gives: its cell with what else it states, or the
// reason it gives none.
using CellOrReason = std::variant<FileContents, NoCell>;

// Things worth a warning about a file that still gives a cell.
using FileNotes = std::vector<std::string>;

class EntryFileReader {
 public:
  // Whether the values are wanted in double precision, read from each
  // number's text: only the CSV, the analysis and the pictures use them, and
  // reading them costs a tenth of a run. Without, a FileNumber's `value` is
  // its `single`.
  explicit EntryFileReader(bool read_doubles) : read_doubles_(read_doubles) {}
  virtual ~EntryFileReader() = default;
  bool read_doubles() const noexcept { return read_doubles_; }
  // Reads the entry's file, opened as `file`. A fault that ends the run is
  // thrown; anything else that keeps the file from giving a cell is a NoCell.
  virtual CellOrReason read(InputFile file, FileNotes& notes) = 0;

 private:
  bool read_doubles_;
};

// DENZO .x files: the unit cell line, the skip rule, then the mosaicity line.
class DenzoReader : public EntryFileReader {
 public:
  explicit DenzoReader(bool read_doubles) : EntryFileReader(read_doubles) {}
  CellOrReason read(InputFile file, FileNotes& notes) override;

 private:
  std::vector<char> scan_block_;  // shared by every file of the run
};

class XFile;
// The DENZO reading of a file whose scan has begun.
CellOrReason read_denzo(XFile& x_file, bool read_doubles);

// The words of the skip rule, shared by every reader.
std::string below_threshold_reason(const FileNumber& a);

}  // namespace tkcell
