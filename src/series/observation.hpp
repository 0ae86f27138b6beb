// One accepted buffer entry as the processing file states it: what every
// writer and collector of a run is given.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "records/free_form.hpp"

namespace tkcell {

// A number from a file: the value its decimal text states, read as a double,
// and the single-precision value the table and curve files show, read from
// the same text by the free-form number reader.
struct FileNumber {
  double exact = 0.0;
  float single = 0.0f;
};

// A value the free-form reader has read: its single-precision value as it
// is, its double read from its text when `exact_values` asks for it (else
// the single value again, which costs nothing).
FileNumber file_number(const RealWithText& read, bool exact_values);
// A value a reader computed rather than read (a DIALS cell from its vectors):
// itself, and the single-precision value its shortest decimal text gives.
FileNumber computed_number(double value);

// What a reader takes from an entry's file.
struct FileContents {
  std::string_view format;  // "denzo", "xds-correct", ...
  std::array<FileNumber, 6> cell{};
  std::optional<FileNumber> mosaicity;
  std::optional<std::array<double, 6>> cell_sd;  // standard uncertainties
  std::optional<double> file_temperature;        // kelvin
};

// The cell as the file states it, in double precision.
std::array<double, 6> exact_cell(const FileContents& contents);
// The uncertainty of cell parameter `i` (0 to 5), when the file gives them.
std::optional<double> cell_sd(const FileContents& contents, std::size_t i);

struct Observation {
  std::string file;        // as the buffer file names it, trailing blanks removed
  FileNumber temperature;  // from the buffer file
  FileContents contents;
  float volume = 0.0f;  // single precision, as the table shows it
};

}  // namespace tkcell
