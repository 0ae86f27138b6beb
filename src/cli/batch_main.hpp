// The batch front end: the same run as the dialogue, driven by the command
// line, with messages on standard error and no question asked.
#pragma once

#include "batch/batch_options.hpp"

namespace tkcell {

// The whole batch run; gives the exit status.
int batch_main(const BatchOptions& options);

}  // namespace tkcell
