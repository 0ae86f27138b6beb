// The output set-up of a run: the counting pass over the buffer file, then
// the nine output files created in their fixed order with their heads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "input/buffer_file.hpp"
#include "records/output_file.hpp"

namespace tkcell {

struct OutputFiles {
  OutputFile table;               // TK_parameters.xy
  std::array<OutputFile, 8> pgf;  // in the order of the quantity table
};

// Precondition: the buffer file stands just after its two title lines. On
// return the entry count is set, the buffer file stands just after its title
// lines again, and all nine files are open holding their heads. A file that
// cannot be created ends the run; the files made before it stay.
void open_xy_files(BufferFile& buffer, std::string& title_line, std::string& second_title_line,
                   std::int32_t& entry_count, OutputFiles& files);

// Closes the curve files, then the table; a failure ends the run.
void close_all(OutputFiles& files);

}  // namespace tkcell
