// The run driver: banner, buffer file dialogue, the entry loop and the end of
// the run. Gives the exit status; faults travel up as RunFault.
#pragma once

#include "records/console.hpp"

namespace tkcell {

int run_tkcell(Console& console);

}  // namespace tkcell
