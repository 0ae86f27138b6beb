// The expansion analysis at the end of a batch run: the series collected,
// analysed, and written, or a warning why not.
#pragma once

#include <string>
#include <vector>

#include "analysis/strain_kind.hpp"
#include "cli/messages.hpp"
#include "series/series_record.hpp"

namespace tkcell {

// Gives the names of the files written (none when the series cannot be
// analysed, which is a warning, not a fault).
std::vector<std::string> run_expansion_step(const SeriesRecord& record, StrainKind kind,
                                            const std::string& title,
                                            const std::string& buffer_file, Messages& messages);

}  // namespace tkcell
