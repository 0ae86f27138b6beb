#include "cli/batch_run.hpp"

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
#include "records/run_fault.hpp"
#include "records/text.hpp"
#include "report/curve_pictures.hpp"
#include "report/html_report.hpp"
#include "report/parameter_csv.hpp"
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
                     (events.written() == 1 ? " entry" : " entries") + " written, " +
                     std::to_string(events.skipped_count()) + " skipped; wrote " +
                     std::string(table_file_name) + ", 8 curve files (" +
                     std::string(quantity_table.front().file_name) + " ... " +
                     std::string(quantity_table.back().file_name) + ")";
  if (options.csv) text += ", " + std::string(parameter_csv_name);
  for (const std::string& name : more_files) text += ", " + name;
  if (!options.directory.empty()) text += " in " + options.directory;
  return text;
}

// Plots every curve file as a "y" to every offer would, each waited for.
void plot_every_curve(Messages& messages) {
  for (const Quantity& quantity : quantity_table) {
    const std::string command = plot_command_line(quantity.file_name);
    if (run_through_interpreter(command) == CommandStart::not_started) {
      messages.line("the plotting command could not be started: " + command);
    }
  }
}

int run_batch(const BatchOptions& options, Messages& messages) {
  if (!options.directory.empty()) change_directory(options.directory);
  // The whole series is kept only for what needs it at the end.
  CollectedSeries record;
  const bool keep_series = options.expansion || options.svg || options.report;
  formats::AnyFormatReader reader(options.csv || keep_series);
  BatchEvents events(messages, options.buffer_file, options.csv, keep_series ? &record : nullptr);
  const SeriesRun run = run_series(options.buffer_file, reader, events);
  events.close_csv();
  if (run.end == SeriesEnd::file_missing) {
    messages.line(events.missing_report());
    return exit_missing_x_file;
  }

  std::vector<std::string> more_files;
  const std::string& title = run.title;
  ExpansionStep expansion;
  if (options.expansion) {
    expansion =
        run_expansion_step(record, *options.expansion, title, options.buffer_file, messages);
    more_files = expansion.files;
  }
  if (options.svg || options.report) {
    const ExpansionResult* analysed = expansion.result ? &*expansion.result : nullptr;
    const auto curves = curve_plots(record, title, analysed);
    if (options.svg) {
      const std::vector<std::string> names = write_curve_svgs(curves);
      more_files.push_back("8 pictures (" + names.front() + " ... " + names.back() + ")");
    }
    if (options.report) {
      write_html_report({title, options.buffer_file, report_time()}, record, curves, analysed);
      more_files.push_back(report_name);
    }
  }
  if (options.plot) plot_every_curve(messages);
  if (!options.quiet) messages.line(summary(options, events, more_files));
  return exit_normal;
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
