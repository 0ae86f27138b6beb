// TK_parameters.xy: three header records, then one 96-character row per
// accepted entry. Its fields can touch, so readers take it by columns.
#pragma once

#include <array>
#include <string_view>

#include "records/output_file.hpp"

namespace tkcell {

// Temperature, a, b, c, alpha, beta, gamma, volume, mosaicity.
using TableRow = std::array<float, 9>;

void write_table_header(OutputFile& file, std::string_view title_line);
void write_table_row(OutputFile& file, const TableRow& row);

// Whether the value of column `column` (0 for the temperature) is too wide
// for its field in the table or in its curve file, which then show
// asterisks.
bool too_wide_for_files(std::size_t column, float value);

}  // namespace tkcell
