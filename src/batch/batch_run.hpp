// A whole batch run in the current directory: the entries read, checked
// and written, then the series' checks, the CSV, the analyses, the pictures
// and the report, under the run lock; every message through `messages`.
#pragma once

#include "batch/batch_options.hpp"
#include "batch/messages.hpp"

namespace tkcell {

// Gives the exit status; a fault that ends the run is thrown as a RunFault
// once the files it keeps are in place.
int run_batch(const BatchOptions& options, Messages& messages);

}  // namespace tkcell
