#include "cli/batch_run.hpp"

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "cli/batch_events.hpp"
#include "cli/command_line.hpp"
#include "cli/expansion_step.hpp"
#include "cli/messages.hpp"
#include "formats/any_format_reader.hpp"
#include "output/parameter_table.hpp"
#include "output/quantity_table.hpp"
#include "plot/command_interpreter.hpp"
#include "plot/plot_it.hpp"
#include "records/file_io.hpp"
#include "records/run_fault.hpp"
#include "records/text.hpp"
#include "report/curve_pictures.hpp"
#include "report/expansion_files.hpp"
#include "report/html_report.hpp"
#include "report/parameter_csv.hpp"
#include "series/series_checks.hpp"
#include "series/series_run.hpp"

namespace tkcell {

namespace {

void change_directory(const std::string& directory) {
  std::error_code error;
  std::filesystem::current_path(directory, error);
  if (error) {
    throw RunFault(exit_refused,
                   "cannot change to the directory " + directory + ": " + error.message());
  }
}

std::string summary(const BatchOptions& options, const BatchEvents& events,
                    const std::vector<std::string>& more_files) {
  std::string text = std::to_string(events.written()) +
                     (events.written() == 1 ? " entry" : " entries") + " written";
  const std::vector<std::string> shared = events.shared_temperatures();
  for (std::size_t i = 0; i < shared.size(); ++i) {
    text += (i == 0 ? " (" : "; ") + shared[i] + (i + 1 == shared.size() ? ")" : "");
  }
  text += ", " + std::to_string(events.skipped_count()) + " skipped; wrote " +
          std::string(table_file_name) + ", 8 curve files (" +
          std::string(quantity_table.front().file_name) + " ... " +
          std::string(quantity_table.back().file_name) + ")";
  if (options.csv) text += ", " + std::string(parameter_csv_name);
  for (const std::string& name : more_files) text += ", " + name;
  if (!options.directory.empty()) text += " in " + options.directory;
  return text;
}

// Plots every curve file as a "y" to every offer would, each waited for. A
// plotting program that cannot be found is told once, and not tried again.
void plot_every_curve(Messages& messages) {
  for (const Quantity& quantity : quantity_table) {
    const std::string command = plot_command_line(quantity.file_name);
    const CommandStart start = run_through_interpreter(command);
    if (start == CommandStart::not_started) {
      messages.line("the plotting command could not be started: " + command);
    } else if (start == CommandStart::program_not_found) {
      messages.warning("--plot: the plotting program could not be run (" + command +
                       ": not found); is curvedit on the PATH? no curve was plotted");
      return;
    }
  }
}

// The files of the pictures and the analysis a run was asked for.
std::vector<std::string> analysis_files(const BatchOptions& options) {
  std::vector<std::string> names;
  if (options.expansion) names = expansion_file_names();
  if (options.svg) {
    for (const std::string& name : curve_svg_names()) names.push_back(name);
    if (options.expansion) {
      names.emplace_back(strain_svg_name);
      names.emplace_back(alpha_svg_name);
    }
  }
  if (options.report) names.emplace_back(report_name);
  return names;
}

// Files of an earlier run that this run would have written but did not:
// removed, so that no file left beside the new ones is older than they are.
void remove_stale(const std::vector<std::string>& names, const std::string& why,
                  Messages& messages) {
  std::string removed;
  for (const std::string& name : names) {
    std::error_code error;
    if (std::filesystem::remove(name, error)) removed += (removed.empty() ? "" : ", ") + name;
  }
  if (!removed.empty()) messages.line("removed the earlier run's " + removed + ": " + why);
}

// A run that stopped early keeps a CSV of what it read, and no picture or
// analysis of an earlier run.
void end_stopped_run(const BatchOptions& options, CollectedSeries& record, bool files_opened,
                     Messages& messages) {
  if (options.csv && files_opened) {
    try {
      check_series(record, options.outlier_limit / 100.0);
      write_parameter_csv(record);
    } catch (const RunFault& fault) {
      messages.line(fault.what());
    }
  } else if (options.csv) {
    remove_stale({std::string(parameter_csv_name)}, "this run stopped before writing one",
                 messages);
  }
  remove_stale(analysis_files(options), "this run stopped before writing them", messages);
}

void warn_series_notes(const std::vector<SeriesNote>& notes, const std::string& buffer_file,
                       Messages& messages) {
  for (const SeriesNote& note : notes) {
    messages.warning(at_buffer_line(buffer_file, note.line) + note.file + ": " + note.text);
  }
}

// Every file the run writes with these options.
std::vector<std::string> files_written(const BatchOptions& options) {
  std::vector<std::string> names{std::string(table_file_name)};
  for (const Quantity& quantity : quantity_table) names.emplace_back(quantity.file_name);
  if (options.csv) names.emplace_back(parameter_csv_name);
  for (std::string& name : analysis_files(options)) names.push_back(std::move(name));
  return names;
}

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
    return 2;
  }
  for (const std::string& name : outputs) {
    if (const auto why = io::why_not_writable(name)) {
      throw RunFault(exit_refused,
                     "cannot write " + name + ": " + *why + "; no output file was changed");
    }
  }
  return std::nullopt;
}

int run_batch(const BatchOptions& options, Messages& messages) {
  if (!options.directory.empty()) change_directory(options.directory);
  if (const std::optional<int> status = check_outputs(options, messages)) return *status;
  // The whole series is kept only for what needs it at the end.
  CollectedSeries record;
  const bool collect = options.csv || options.expansion || options.svg || options.report;
  formats::AnyFormatReader reader(collect);
  BatchEvents events(messages, options.buffer_file, options.keep_going,
                     collect ? &record : nullptr);
  SeriesRun run;
  try {
    run = run_series(options.buffer_file, reader, events);
  } catch (const RunFault&) {
    end_stopped_run(options, record, events.nine_files_opened(), messages);
    throw;
  }
  if (run.end == SeriesEnd::file_missing) {
    messages.line(events.missing_report());
    end_stopped_run(options, record, true, messages);
    return exit_missing_x_file;
  }
  events.warn_about_series();
  warn_series_notes(check_series(record, options.outlier_limit / 100.0), options.buffer_file,
                    messages);
  if (options.csv) write_parameter_csv(record);

  std::vector<std::string> more_files;
  const std::string& title = run.title;
  ExpansionStep expansion;
  if (options.expansion) {
    expansion =
        run_expansion_step(record, {*options.expansion, options.fit, options.reference_temperature},
                           title, options.buffer_file, messages);
    std::vector<std::string> not_written;
    for (const std::string& name : expansion_file_names()) {
      if (std::find(expansion.files.begin(), expansion.files.end(), name) ==
          expansion.files.end()) {
        not_written.push_back(name);
      }
    }
    remove_stale(not_written, "this run's expansion analysis has none", messages);
    more_files = expansion.files;
  }
  if (options.svg || options.report) {
    const ExpansionResult* analysed = expansion.result ? &*expansion.result : nullptr;
    const auto curves = curve_plots(record, title, analysed);
    if (options.svg) {
      std::vector<std::string> names = write_curve_svgs(curves);
      std::string pictures = std::to_string(names.size()) + " pictures (" + names.front() +
                             " ... " + names.back() + ")";
      if (analysed != nullptr) {
        write_svg(strain_svg_name, strain_plot(*analysed, title));
        names.emplace_back(strain_svg_name);
        pictures += ", " + std::string(strain_svg_name);
        if (analysed->alpha_of_t) {
          write_svg(alpha_svg_name, alpha_plot(*analysed, title));
          names.emplace_back(alpha_svg_name);
          pictures += ", " + std::string(alpha_svg_name);
        }
      }
      more_files.push_back(pictures);
      std::vector<std::string> not_written;
      for (const std::string& name : analysis_files(options)) {
        if (name.ends_with(".svg") && std::find(names.begin(), names.end(), name) == names.end()) {
          not_written.push_back(name);
        }
      }
      remove_stale(not_written, "this run has nothing to draw there", messages);
    }
    if (options.report) {
      const ReportTime made = report_time();
      if (made.warning) messages.warning(*made.warning);
      write_html_report({title, options.buffer_file, made.text}, record, curves, analysed);
      more_files.push_back(report_name);
    }
  }
  if (options.plot) plot_every_curve(messages);
  if (!options.quiet) {
    messages.line(summary(options, events, more_files));
    for (const std::string& line : expansion_summary(expansion)) messages.line(line);
  }
  return options.strict && messages.warnings() > 0 ? exit_warned : exit_normal;
}

}  // namespace

int batch_main(const BatchOptions& options) {
  Messages messages;
  try {
    return run_batch(options, messages);
  } catch (const RunFault& fault) {
    messages.line(fault.what());
    return fault.status();
  } catch (const std::bad_alloc&) {
    messages.line("out of memory");
    return exit_internal;
  } catch (const std::exception& error) {
    messages.line(std::string("internal error: ") + error.what());
    return exit_internal;
  }
}

}  // namespace tkcell
