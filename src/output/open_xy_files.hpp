// The nine output files of a run, created in their fixed order with their
// heads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "crystal/series_variable.hpp"
#include "records/output_file.hpp"
#include "records/staged_files.hpp"

namespace tkcell {

struct OutputFiles {
  OutputFile table;               // TK_parameters.xy
  std::array<OutputFile, 8> pgf;  // in the order of the quantity table
};

// Creates all nine files with their heads, which name the series by its
// title line, state the count of lines after the title lines and name the
// series' variable; each is written under a temporary name of `staged`. A
// file that cannot be created ends the run.
void open_xy_files(const std::string& title_line, std::int32_t entry_count, OutputFiles& files,
                   StagedFiles& staged, SeriesVariable variable = SeriesVariable::temperature);
// The same, each file created in its place at once.
void open_xy_files(const std::string& title_line, std::int32_t entry_count, OutputFiles& files,
                   SeriesVariable variable = SeriesVariable::temperature);

// Closes the curve files, then the table; a failure ends the run.
void close_all(OutputFiles& files);

}  // namespace tkcell
