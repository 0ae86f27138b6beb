// PGF curve files, as the plotting program reads them: a twelve-record
// comment header, one data line per accepted entry, then the end marker.
#pragma once

#include <cstdint>
#include <string_view>

#include "crystal/series_variable.hpp"
#include "records/output_file.hpp"

namespace tkcell {

// Writes the header block of a freshly created PGF file. The quantity is
// chosen by comparing `quantity_code` with the eight codes, trailing blanks
// not counting. The legends and title are written without trailing blanks.
// The column line and the curve title name the series' variable.
void write_entete_pgf(OutputFile& file, std::string_view quantity_code, std::string_view title,
                      std::string_view x_legend, std::string_view y_legend,
                      std::int32_t number_of_points,
                      SeriesVariable variable = SeriesVariable::temperature);

void write_pgf_data_line(OutputFile& file, float temperature, float value);
// Whether a data line shows asterisks for the value (or, with
// `temperature`, for the temperature).
bool pgf_field_too_narrow(bool temperature, float value);
void write_pgf_end_marker(OutputFile& file);

}  // namespace tkcell
