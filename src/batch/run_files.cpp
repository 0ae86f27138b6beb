#include "batch/run_files.hpp"

#include <algorithm>
#include <filesystem>

#include "output/parameter_table.hpp"
#include "output/quantity_table.hpp"
#include "records/file_io.hpp"
#include "records/run_fault.hpp"
#include "report/breaks_files.hpp"
#include "report/curve_pictures.hpp"
#include "report/eos_files.hpp"
#include "report/expansion_files.hpp"
#include "report/html_report.hpp"
#include "report/indicatrix_pictures.hpp"
#include "report/parameter_csv.hpp"
#include "report/spontaneous_files.hpp"
#include "report/thermal_eos_files.hpp"

namespace tkcell {

namespace {

// The output file that is the buffer file itself, if any: writing it would
// destroy the input.
std::optional<std::string> output_that_is(const std::string& buffer_file,
                                          const std::vector<std::string>& outputs) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path buffer = fs::weakly_canonical(buffer_file, error);
  for (const std::string& name : outputs) {
    std::error_code other;
    if (!error && fs::weakly_canonical(name, other) == buffer && !other) return name;
    if (fs::exists(name, other) && fs::equivalent(buffer_file, name, other) && !other) {
      return name;
    }
  }
  return std::nullopt;
}

}  // namespace

// The files of the pictures and the analysis a run was asked for.
std::vector<std::string> analysis_files(const BatchOptions& options) {
  std::vector<std::string> names;
  if (options.expansion) names = expansion_file_names(options.series);
  if (!options.eos.empty()) {
    for (const std::string& name : eos_file_names()) names.push_back(name);
  }
  if (!options.thermal_eos.empty()) {
    for (const std::string& name : thermal_eos_file_names()) names.push_back(name);
  }
  if (options.svg) {
    for (const std::string& name : curve_svg_names()) names.push_back(name);
    if (options.expansion) {
      names.emplace_back(strain_svg_name);
      names.emplace_back(alpha_svg_name);
      names.emplace_back(indicatrix_svg_name);
    }
  }
  if (options.svg && !options.eos.empty()) {
    names.emplace_back(eos_svg_name);
    names.emplace_back(ff_svg_name);
  }
  if (options.report) names.emplace_back(report_name);
  if (options.breaks) names.emplace_back(breaks_csv_name);
  for (std::string& name : spontaneous_file_names(options)) names.push_back(std::move(name));
  return names;
}

std::vector<std::string> spontaneous_file_names(const BatchOptions& options) {
  if (!options.breaks && options.segments.empty()) return {};
  std::vector<std::string> names{spontaneous_csv_name, spontaneous_text_name};
  if (options.svg) names.emplace_back(spontaneous_svg_name);
  return names;
}

// Files of an earlier run that this run would have written but did not:
// removed, so that no file left beside the new ones is older than they are.
void remove_stale(StagedFiles& staged, const std::vector<std::string>& names,
                  const std::string& why) {
  for (const std::string& name : names) staged.remove_when_done(name, why);
}

void remove_stale_beside(StagedFiles& staged, const std::vector<std::string>& names,
                         const std::vector<std::string>& written, const std::string& why) {
  for (const std::string& name : names) {
    if (std::find(written.begin(), written.end(), name) == written.end()) {
      staged.remove_when_done(name, why);
    }
  }
}

void put_in_place(StagedFiles& staged, Messages& messages) {
  // One line per reason, naming the files removed for it, in the order asked.
  std::vector<std::pair<std::string, std::string>> removed;
  for (const StagedFiles::Removal& removal : staged.commit()) {
    if (!removal.error.empty()) {
      messages.warning("cannot remove the earlier run's " + removal.name + ": " + removal.error);
      continue;
    }
    auto same = std::find_if(removed.begin(), removed.end(),
                             [&](const auto& line) { return line.second == removal.why; });
    if (same == removed.end()) {
      removed.emplace_back(removal.name, removal.why);
    } else {
      same->first += ", " + removal.name;
    }
  }
  for (const auto& [names, why] : removed) {
    messages.line("removed the earlier run's " + names + ": " + why);
  }
}

void discard_staged(StagedFiles& staged, Messages& messages) {
  for (const std::string& failure : staged.discard()) messages.warning(failure);
}

// Every file the run writes with these options.
std::vector<std::string> files_written(const BatchOptions& options) {
  std::vector<std::string> names{std::string(table_file_name)};
  for (const Quantity& quantity : quantity_table) names.emplace_back(quantity.file_name);
  if (options.csv) names.emplace_back(parameter_csv_name);
  for (std::string& name : analysis_files(options)) names.push_back(std::move(name));
  return names;
}

// Before any output file is touched: the buffer file is none of them, and
// every one of them can be written, so that a refusal leaves the previous
// run's results whole.
std::optional<int> check_outputs(const BatchOptions& options, Messages& messages) {
  const std::vector<std::string> outputs = files_written(options);
  if (const auto clash = output_that_is(options.buffer_file, outputs)) {
    const std::string what = *clash == options.buffer_file
                                 ? " is one of the files this run writes"
                                 : " is the same file as " + *clash + ", which this run writes";
    messages.line("the buffer file " + options.buffer_file + what +
                  ": it would be overwritten; give it another name");
    messages.line(batch_usage_hint);
    return exit_usage;
  }
  for (const std::string& name : outputs) {
    if (const auto why = io::why_not_writable(name)) {
      throw RunFault(exit_refused,
                     "cannot write " + name + ": " + *why + "; no output file was changed");
    }
  }
  return std::nullopt;
}

}  // namespace tkcell
