// What each analysis step takes from the run's options, in one place for the
// whole series and for each of its segments.
#pragma once

#include <vector>

#include "analysis/equation_of_state.hpp"
#include "analysis/expansion.hpp"
#include "analysis/thermal_eos.hpp"
#include "batch/batch_options.hpp"

namespace tkcell {

// Whether a pressure series' p-V fits are made: for --eos, and for the K(p)
// of --expansion.
bool fits_pressure(const BatchOptions& options);

// The p-V models fitted: those --eos names, every model when it names none.
std::vector<EosModel> pressure_models(const BatchOptions& options);

ThermalEosSettings thermal_eos_settings(const BatchOptions& options);

// With --expansion only.
ExpansionOptions expansion_options(const BatchOptions& options);

}  // namespace tkcell
