#include "series/entry_checks.hpp"

#include <cmath>

#include "output/quantity_table.hpp"
#include "series/series_run.hpp"
#include "series/value_ranges.hpp"
#include "text_writing/number_text.hpp"

namespace tkcell {

std::optional<double> recorded_value(const FileContents& contents, SeriesVariable variable) {
  if (!traits_of(variable).recorded) return std::nullopt;
  return variable == SeriesVariable::pressure ? contents.file_pressure : contents.file_temperature;
}

std::optional<double> recorded_sd(const FileContents& contents, SeriesVariable variable) {
  if (!traits_of(variable).recorded) return std::nullopt;
  return variable == SeriesVariable::pressure ? contents.file_pressure_sd
                                              : contents.file_temperature_sd;
}

bool values_disagree(double one, double other, SeriesVariable variable) {
  return std::fabs(one - other) > traits_of(variable).disagreement;
}

std::vector<std::string> check_entry(const Observation& observation, SeriesVariable variable,
                                     std::string_view value_text) {
  std::vector<std::string> notes;
  const std::string unit = " " + std::string(traits_of(variable).unit);
  const double value = observation.x.value;
  const std::optional<double> recorded = recorded_value(observation.contents, variable);
  if (recorded && values_disagree(*recorded, value, variable)) {
    notes.push_back(" records " + shortest_text(*recorded) + unit + ", the buffer file gives " +
                    std::string(value_text) + unit + "; the buffer file's is used");
  }
  // Numbers no analysis takes; the familiar slips keep their advice.
  if (const auto reason = out_of_range(observation, variable, value_text)) {
    std::string text = ": " + *reason;
    if (variable == SeriesVariable::pressure && value < lowest_pressure) {
      // Tension in a diamond-anvil cell stays above a few GPa below zero.
      text = ": pressure " + std::string(value_text) +
             " GPa: below -5 GPa: kbar or MPa instead of GPa, or a lost sign?";
    } else if (variable == SeriesVariable::temperature && value <= 0.0) {
      text = ": temperature " + std::string(value_text) +
             " K: below absolute zero: degrees Celsius? add 273.15";
    }
    notes.push_back(text + "; left out of the analysis and the pictures");
  }
  if (observation.cell.impossible) {
    notes.push_back(": not a possible cell (" + *observation.cell.impossible +
                    "); it has no volume in the CSV and is left out of the analysis and the "
                    "pictures");
  }
  // The nine files show what single precision gives (Inf, NaN): say so.
  const TableRow row = table_row(observation);
  for (std::size_t column = 0; column < row.size(); ++column) {
    if (std::isfinite(row[column])) continue;
    const std::string name(column == 0 ? traits_of(variable).name
                                       : quantity_table[column - 1].name);
    notes.push_back(": " + name +
                    " does not fit single precision: the table and the curve files show " +
                    (std::isnan(row[column]) ? "NaN" : "Inf") + " for it");
  }
  return notes;
}

}  // namespace tkcell
