// The expansion analysis at the end of a batch run: the series collected,
// analysed, and written, or a warning why not.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/expansion.hpp"
#include "cli/messages.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

struct ExpansionStep {
  std::optional<ExpansionResult> result;  // nothing when the series cannot be analysed
  std::vector<std::string> files;         // written
};

// A series that cannot be analysed is a warning, not a fault.
ExpansionStep run_expansion_step(const CollectedSeries& record, StrainKind kind,
                                 const std::string& title, const std::string& buffer_file,
                                 Messages& messages);

}  // namespace tkcell
