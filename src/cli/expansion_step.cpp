#include "cli/expansion_step.hpp"

#include "analysis/expansion.hpp"
#include "report/expansion_files.hpp"

namespace tkcell {

ExpansionStep run_expansion_step(const CollectedSeries& record, StrainKind kind,
                                 const std::string& title, const std::string& buffer_file,
                                 Messages& messages) {
  std::vector<SeriesPoint> series;
  ExpansionContext context{title, buffer_file, {}, {}};
  for (const Observation& observation : record.accepted) {
    series.push_back({observation.temperature.value, observation.cell.cell});
    context.files.push_back(observation.file);
  }
  auto analysed = analyse_expansion(series, kind);
  if (const std::string* why = std::get_if<std::string>(&analysed)) {
    messages.warning("no expansion analysis: " + *why);
    return {};
  }
  for (const EntryOutcome& entry : record.entries) {
    if (entry.skipped_because.empty()) continue;
    context.warnings.push_back(at_buffer_line(buffer_file, entry.line) + entry.file + " " +
                               entry.skipped_because + "; not in the analysis");
  }
  ExpansionStep step{std::get<ExpansionResult>(std::move(analysed)),
                     {expansion_text_name, expansion_csv_name, strain_csv_name}};
  write_expansion_files(*step.result, context);
  return step;
}

}  // namespace tkcell
