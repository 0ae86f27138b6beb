// The files a batch run writes: their names for its options, the checks
// made before any is touched, and the removal of an earlier run's files
// that this run did not write again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/messages.hpp"

namespace tkcell {

// The files of the pictures and the analysis a run was asked for.
std::vector<std::string> analysis_files(const BatchOptions& options);

// Every file the run writes with these options.
std::vector<std::string> files_written(const BatchOptions& options);

// Removes those of `names` that exist, saying so with `why`.
void remove_stale(const std::vector<std::string>& names, const std::string& why,
                  Messages& messages);
// Removes those of `names` that are not among `written`, as remove_stale.
void remove_stale_beside(const std::vector<std::string>& names,
                         const std::vector<std::string>& written, const std::string& why,
                         Messages& messages);

// Before any output file is touched: the buffer file is none of them (else
// the usage status 2, said), and every one of them can be written (else a
// fault with the refused status, before a previous run's result is cut).
std::optional<int> check_outputs(const BatchOptions& options, Messages& messages);

}  // namespace tkcell
