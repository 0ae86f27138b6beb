// One accepted buffer entry: what every writer and collector of a run is
// given.
#pragma once

#include <string>

#include "crystal/unit_cell.hpp"
#include "formats/file_contents.hpp"

namespace tkcell {

struct Observation {
  std::string file;       // as the buffer file names it, trailing blanks removed
  FileNumber x;           // the series variable (temperature or pressure), from the buffer file
  FileContents contents;  // as the file states them
  float volume = 0.0f;    // single precision, as the table shows it
  // The cell from the numbers' doubles, with its volume and uncertainties
  // (in a run that reads no doubles, from the single values).
  UnitCell cell;
};

}  // namespace tkcell
