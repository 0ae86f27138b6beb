#include "batch/step_settings.hpp"

#include <iterator>

namespace tkcell {

bool fits_pressure(const BatchOptions& options) {
  return options.series == SeriesVariable::pressure && (options.expansion || !options.eos.empty());
}

std::vector<EosModel> pressure_models(const BatchOptions& options) {
  return options.eos.empty()
             ? std::vector<EosModel>(std::begin(every_eos_model), std::end(every_eos_model))
             : options.eos;
}

ThermalEosSettings thermal_eos_settings(const BatchOptions& options) {
  ThermalEosSettings settings;
  settings.models = options.thermal_eos;
  settings.weighted = options.fit == FitKind::wls;
  settings.reference_temperature = options.reference_temperature;
  settings.kroll_kp = options.fixed.kp.value_or(settings.kroll_kp);  // --fix Kp
  settings.fixed_v0 = options.fixed.v0;
  return settings;
}

ExpansionOptions expansion_options(const BatchOptions& options) {
  return {*options.expansion, options.fit,      options.reference_temperature,
          options.series,     options.fixed.v0, options.degree};
}

}  // namespace tkcell
