// The nine output files of a run, created in their fixed order with their
// heads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "records/output_file.hpp"
#include "series/series_variable.hpp"

namespace tkcell {

struct OutputFiles {
  OutputFile table;               // TK_parameters.xy
  std::array<OutputFile, 8> pgf;  // in the order of the quantity table
};

// Creates all nine files with their heads, which name the series by its
// title line, state the count of lines after the title lines and name the
// series' variable. A file that cannot be created ends the run; the files
// made before it stay.
void open_xy_files(const std::string& title_line, std::int32_t entry_count, OutputFiles& files,
                   SeriesVariable variable = SeriesVariable::temperature);

// Closes the curve files, then the table; a failure ends the run.
void close_all(OutputFiles& files);

}  // namespace tkcell
