// One accepted buffer entry as the processing file states it: what every
// writer and collector of a run is given.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tkcell {

// A number from a file: the value its decimal text states, read as a double,
// and the single-precision value the table and curve files show, read from
// the same text by the free-form number reader.
struct FileNumber {
  double exact = 0.0;
  float single = 0.0f;
};

// Both values of a number token; an empty text is zero.
FileNumber file_number(std::string_view text);
// A token the free-form reader has already read to `single`: only its
// double is still to be read.
FileNumber file_number(std::string_view text, float single);
// A value a reader computed rather than read (a DIALS cell from its vectors):
// its shortest decimal text, then as above.
FileNumber computed_number(double value);

// What a reader takes from an entry's file.
struct FileContents {
  std::string_view format;  // "denzo", "xds-correct", ...
  std::array<FileNumber, 6> cell{};
  std::optional<FileNumber> mosaicity;
  std::optional<std::array<double, 6>> cell_sd;  // standard uncertainties
  std::optional<double> file_temperature;        // kelvin
};

struct Observation {
  std::string file;        // as the buffer file names it, trailing blanks removed
  FileNumber temperature;  // from the buffer file
  FileContents contents;
  float volume = 0.0f;  // single precision, as the table shows it
};

}  // namespace tkcell
