// Parameters a fit cannot vouch for: an sd larger than the value, or a
// value outside the range the model's physics allows. Coefficients that
// may well be near 0 (expansion coefficients) are not checked.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tkcell {

struct ParameterCheck {
  std::string name;  // as the user reads it: "K'", "V0", "x0 of V"
  double value = 0.0;
  double sd = 0.0;                 // 0 where the parameter was fixed
  std::optional<double> above;     // the value must exceed this
  std::optional<double> at_least;  // the value must not fall below this
  std::optional<double> at_most;   // the value must not exceed this
};

// One warning for each parameter that fails: "K' = 57(55): above 20".
std::vector<std::string> doubtful_parameters(const std::vector<ParameterCheck>& checks);

}  // namespace tkcell
