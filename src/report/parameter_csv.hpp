// TK_parameters.csv: the accepted entries at full precision, for programs
// that should not parse fixed columns. Written at the end of the run, when
// the checks of the series have found each entry's setting.
#pragma once

#include <string_view>

#include "records/staged_files.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

inline constexpr std::string_view parameter_csv_name = "TK_parameters.csv";

// The whole file; a refusal or a failed write is a fault.
void write_parameter_csv(StagedFiles& staged, const CollectedSeries& series);

}  // namespace tkcell
