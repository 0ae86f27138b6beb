// What a reader takes from an entry's processing file.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "records/free_form.hpp"

namespace tkcell {

// A number from a file: the single-precision value the table and curve
// files show, read from its text by the free-form number reader, and the
// double the run reads from the same text. Only the batch outputs and the
// analysis use the double; a run that writes single precision only (the
// dialogue) does not read it, and `value` is then `single` widened.
struct FileNumber {
  double value = 0.0;
  float single = 0.0f;
};

// A value the free-form reader has read: its single-precision value as it
// is, its double read from its text when `read_doubles` asks for it.
FileNumber file_number(const RealWithText& read, bool read_doubles);
// A value a reader computed rather than read (a DIALS cell from its vectors):
// itself, and the single-precision value its shortest decimal text gives.
FileNumber computed_number(double value);

// a, b, c (Angstrom), alpha, beta, gamma (degrees).
using CellNumbers = std::array<FileNumber, 6>;

struct FileContents {
  std::string_view format;  // "denzo", "xds-correct", ...
  CellNumbers cell{};
  std::optional<FileNumber> mosaicity;
  std::optional<std::array<double, 6>> cell_sd;  // standard uncertainties
  std::optional<double> file_temperature;        // kelvin
  std::optional<double> file_pressure;           // GPa
  // Their standard uncertainties, where the file gives them (150(2)).
  std::optional<double> file_temperature_sd;
  std::optional<double> file_pressure_sd;
};

}  // namespace tkcell
