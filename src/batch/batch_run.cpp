#include "batch/batch_run.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "batch/batch_events.hpp"
#include "batch/batch_options.hpp"
#include "batch/breaks_step.hpp"
#include "batch/eos_step.hpp"
#include "batch/expansion_step.hpp"
#include "batch/messages.hpp"
#include "batch/report_time.hpp"
#include "batch/run_files.hpp"
#include "batch/segments.hpp"
#include "batch/step_settings.hpp"
#include "batch/thermal_eos_step.hpp"
#include "formats/any_format_reader.hpp"
#include "output/parameter_table.hpp"
#include "output/quantity_table.hpp"
#include "plot/command_interpreter.hpp"
#include "plot/plot_it.hpp"
#include "records/file_io.hpp"
#include "records/folder_lock.hpp"
#include "records/interruption.hpp"
#include "records/run_fault.hpp"
#include "records/staged_files.hpp"
#include "records/text.hpp"
#include "report/curve_pictures.hpp"
#include "report/eos_pictures.hpp"
#include "report/expansion_files.hpp"
#include "report/html_report.hpp"
#include "report/indicatrix_pictures.hpp"
#include "report/parameter_csv.hpp"
#include "report/segment_pictures.hpp"
#include "series/series_checks.hpp"
#include "series/series_run.hpp"

namespace tkcell {

namespace {

// Pictures, a report or analyses were asked for, and no entry was accepted.
constexpr int exit_no_entry = 1;

std::string summary(const BatchOptions& options, const BatchEvents& events,
                    const std::vector<std::string>& more_files) {
  std::string text = std::to_string(events.written()) +
                     (events.written() == 1 ? " entry" : " entries") + " written";
  const std::vector<std::string> shared = events.shared_values();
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

OutlierLimits outlier_limits(const BatchOptions& options) {
  return {options.outlier_limit / 100.0, options.outlier_sigmas};
}

// A run that stopped early keeps a CSV of what it read, and no picture or
// analysis of an earlier run.
void end_stopped_run(StagedFiles& staged, const BatchOptions& options, CollectedSeries& record,
                     bool files_opened, Messages& messages) {
  if (options.csv && files_opened) {
    try {
      check_series(record, outlier_limits(options));
      write_parameter_csv(staged, record);
    } catch (const RunFault& fault) {
      if (!fault.keeps_files()) throw;
      messages.line(fault.what());
    }
  } else if (options.csv) {
    remove_stale(staged, {std::string(parameter_csv_name)}, "this run stopped before writing one");
  }
  remove_stale(staged, analysis_files(options), "this run stopped before writing them");
}

bool asks_analysis(const BatchOptions& options) {
  return options.expansion || !options.eos.empty() || !options.thermal_eos.empty();
}

// --breaks or --segments with an analysis: the analyses go segment by segment.
bool analysed_by_segment(const BatchOptions& options) {
  return (options.breaks || !options.segments.empty()) && asks_analysis(options);
}

// The breaks of the series: written with --breaks; looked for in a run
// with an analysis and neither --breaks nor --segments, whose strongest
// break is a warning (a fit across it is never silent).
std::optional<SeriesBreaks> breaks_of_run(StagedFiles& staged, const BatchOptions& options,
                                          const CollectedSeries& record, const std::string& title,
                                          std::vector<std::string>& files,
                                          SpontaneousStep& spontaneous, Messages& messages) {
  const bool divided = options.breaks || !options.segments.empty();
  if (!divided && !asks_analysis(options)) return std::nullopt;
  stop_if_interrupted();
  SeriesBreaks breaks = find_series_breaks(record);
  if (options.breaks) {
    write_breaks_csv(staged, breaks.rows);
    files.emplace_back(breaks_csv_name);
  } else if (!divided && !breaks.boundaries.empty()) {
    messages.warning(break_words(breaks.rows.front(), options.series) + ": see --breaks");
  }
  if (!divided) return breaks;
  // The spontaneous strain across the first boundary given, else the
  // strongest break, else the first change of symmetry.
  std::optional<double> boundary;
  if (!options.segments.empty()) {
    boundary = *std::min_element(options.segments.begin(), options.segments.end());
  } else if (!breaks.boundaries.empty()) {
    boundary = breaks.boundaries.front();
  } else if (!breaks.symmetry_boundaries.empty()) {
    boundary = breaks.symmetry_boundaries.front();
  }
  if (boundary) {
    spontaneous =
        run_spontaneous_step(staged, record, breaks, *boundary, title, options.svg, messages);
  }
  remove_stale_beside(staged, spontaneous_file_names(options), spontaneous.files,
                      "this run has no spontaneous strain");
  files.insert(files.end(), spontaneous.files.begin(), spontaneous.files.end());
  return breaks;
}

void warn_series_notes(const std::vector<SeriesNote>& notes, const std::string& buffer_file,
                       Messages& messages) {
  for (const SeriesNote& note : notes) {
    messages.warning(at_buffer_line(buffer_file, note.line) + note.file + ": " + note.text);
  }
}

}  // namespace

// Everything after the entry loop: the checks of the series, the CSV, the
// analyses, the pictures and the report, each written under a temporary name.
// Gives the files to name in the summary; nothing when no entry was accepted
// and files were asked for that only entries can make.
std::optional<std::vector<std::string>> write_the_rest(
    StagedFiles& staged, const BatchOptions& options, const SeriesRun& run, CollectedSeries& record,
    BatchEvents& events, ExpansionStep& expansion, EosStep& eos, ThermalEosStep& thermal,
    RunDivisions& divisions, Messages& messages) {
  events.warn_about_series();
  warn_series_notes(check_series(record, outlier_limits(options)), options.buffer_file, messages);
  if (options.csv) write_parameter_csv(staged, record);
  // Pictures, a report and analyses are made of entries: of none, none can
  // be made, and the run did not do what it was asked.
  if (events.written() == 0 && !analysis_files(options).empty()) {
    remove_stale(staged, analysis_files(options), "this run accepted no entry");
    return std::nullopt;
  }

  std::vector<std::string> more_files;
  const std::string& title = run.title;
  const bool segmented = analysed_by_segment(options);
  divisions.breaks =
      breaks_of_run(staged, options, record, title, more_files, divisions.spontaneous, messages);
  const std::optional<SeriesBreaks>& breaks = divisions.breaks;
  if (breaks && segmented) {
    stop_if_interrupted();
    SegmentedAnalyses analyses = run_segmented_analyses(
        staged, options, title, record,
        options.segments.empty() ? breaks->boundaries : options.segments, messages);
    // The analyses' own files that no segment wrote (the pictures and the
    // report have their own reasons below).
    std::vector<std::string> analysed_names;
    for (const std::string& name : analysis_files(options)) {
      if (name.ends_with(".csv") || name.ends_with(".txt")) analysed_names.push_back(name);
    }
    remove_stale_beside(staged, analysed_names, analyses.files, "this run's segments have none");
    more_files.insert(more_files.end(), analyses.files.begin(), analyses.files.end());
    divisions.summary = std::move(analyses.summary);
    divisions.segments = std::move(analyses.segments);
  }
  // A pressure series' K(p) follows its equations of state: every model
  // when --eos names none.
  std::optional<EosResults> pressure_fits;
  if (!segmented && fits_pressure(options)) {
    stop_if_interrupted();
    pressure_fits =
        fit_pressure_series(record, pressure_models(options), options.fit, options.fixed, messages);
  }
  // Before the expansion: its TK_strain.csv carries the preferred models' alpha(T).
  if (!segmented && !options.thermal_eos.empty()) {
    stop_if_interrupted();
    thermal = run_thermal_eos_step(staged, record, thermal_eos_settings(options), title,
                                   options.buffer_file, messages);
  }
  if (!segmented && options.expansion) {
    stop_if_interrupted();
    expansion =
        run_expansion_step(staged, record, expansion_options(options), title, options.buffer_file,
                           messages, pressure_fits ? &*pressure_fits : nullptr,
                           options.thermal_eos.empty() ? nullptr : &thermal.results);
    remove_stale_beside(staged, expansion_file_names(options.series), expansion.files,
                        "this run's expansion analysis has none");
    more_files.insert(more_files.end(), expansion.files.begin(), expansion.files.end());
  }
  for (const std::string& name : thermal.files) more_files.push_back(name);
  if (!segmented && !options.eos.empty()) {
    stop_if_interrupted();
    eos = write_eos_step(staged, std::move(*pressure_fits), title, options.buffer_file);
    remove_stale_beside(staged, eos_file_names(), eos.files,
                        "this run's equations of state give no f-F");
    for (const std::string& name : eos.files) more_files.push_back(name);
  }
  if (options.svg || options.report) {
    stop_if_interrupted();
    const ExpansionResult* analysed = expansion.result ? &*expansion.result : nullptr;
    auto curves = curve_plots(record, title, analysed);
    // Each segment's results, nothing where it has none.
    std::vector<const ExpansionResult*> segments;
    for (const SegmentAnalysis& segment : divisions.segments)
      segments.push_back(segment.expansion.result ? &*segment.expansion.result : nullptr);
    if (breaks && (options.breaks || !options.segments.empty())) {
      mark_breaks(curves, breaks->marks, segments);
    }
    std::vector<const ThermalEosResults*> segment_thermal;
    for (const SegmentAnalysis& segment : divisions.segments)
      segment_thermal.push_back(options.thermal_eos.empty() ? nullptr : &segment.thermal.results);
    const bool segment_strains = std::any_of(segments.begin(), segments.end(),
                                             [](const ExpansionResult* e) { return e != nullptr; });
    if (options.svg) {
      std::vector<std::string> names = write_curve_svgs(staged, curves);
      std::string pictures = names.empty() ? "0 pictures"
                                           : std::to_string(names.size()) + " pictures (" +
                                                 names.front() + " ... " + names.back() + ")";
      if (names.empty()) {
        messages.warning("no curve picture drawn: no accepted entry has a possible cell");
      }
      if (analysed != nullptr) {
        write_svg(staged, strain_svg_name, strain_plot(*analysed, title));
        names.emplace_back(strain_svg_name);
        pictures += ", " + std::string(strain_svg_name);
        if (analysed->coefficient_of_x) {
          write_svg(staged, alpha_svg_name,
                    alpha_plot(*analysed, title,
                               options.thermal_eos.empty() ? nullptr : &thermal.results));
          names.emplace_back(alpha_svg_name);
          pictures += ", " + std::string(alpha_svg_name);
        }
        write_indicatrix_svg(staged, *analysed, title);
        names.emplace_back(indicatrix_svg_name);
        pictures += ", " + std::string(indicatrix_svg_name);
      }
      if (segment_strains) {
        // A run analysed by segment: every segment's in one picture.
        write_svg(staged, strain_svg_name, segmented_strain_plot(segments, breaks->marks, title));
        names.emplace_back(strain_svg_name);
        pictures += ", " + std::string(strain_svg_name);
        if (segments_have_alpha(segments)) {
          write_svg(staged, alpha_svg_name,
                    segmented_alpha_plot(segments, segment_thermal, breaks->marks, title));
          names.emplace_back(alpha_svg_name);
          pictures += ", " + std::string(alpha_svg_name);
        }
      }
      if (!eos.results.strains.empty()) {
        write_svg(staged, eos_svg_name,
                  pressure_volume_plot(eos.results, title, left_out_volumes(record)));
        write_svg(staged, ff_svg_name,
                  normalised_pressure_plot(eos.results, title, left_out_volumes(record)));
        names.emplace_back(eos_svg_name);
        names.emplace_back(ff_svg_name);
        pictures += ", " + std::string(eos_svg_name) + ", " + std::string(ff_svg_name);
      }
      more_files.push_back(pictures);
      std::vector<std::string> pictures_asked;
      for (const std::string& name : analysis_files(options)) {
        if (name.ends_with(".svg")) pictures_asked.push_back(name);
      }
      remove_stale_beside(staged, pictures_asked, names, "this run has nothing to draw there");
    }
    if (options.report) {
      const ReportTime made = report_time();
      if (made.warning) messages.warning(*made.warning);
      std::optional<ReportSegments> by_segment;
      if (breaks && (options.breaks || !options.segments.empty())) {
        by_segment.emplace();
        by_segment->breaks.variable = options.series;
        if (options.breaks) by_segment->breaks.rows = &breaks->rows;
        if (!options.segments.empty()) by_segment->breaks.boundaries = options.segments;
        if (const SpontaneousStep& spontaneous = divisions.spontaneous; spontaneous.strain) {
          by_segment->breaks.spontaneous = &*spontaneous.strain;
          by_segment->breaks.spontaneous_context = &spontaneous.context;
        }
        by_segment->marks = &breaks->marks;
        if (segmented) {
          by_segment->expansions = segments;
          for (const SegmentAnalysis& segment : divisions.segments) {
            by_segment->headings.push_back(segment.heading);
            by_segment->eos.push_back(options.eos.empty() ? nullptr : &segment.eos.results);
          }
          by_segment->thermal = segment_thermal;
        }
      }
      // A run analysed by segment has no analysis of the whole series.
      write_html_report(staged, {title, options.buffer_file, made.text}, record, curves, analysed,
                        options.eos.empty() || segmented ? nullptr : &eos.results,
                        options.thermal_eos.empty() || segmented ? nullptr : &thermal.results,
                        by_segment ? &*by_segment : nullptr);
      more_files.push_back(report_name);
    }
  }
  return more_files;
}

int run_batch(const BatchOptions& options, Messages& messages) {
  if (const std::optional<int> status = check_outputs(options, messages)) return *status;
  // Held to the end of the run, --plot included: no other run replaces the
  // files while they are written or plotted.
  const FolderLock lock{std::string(folder_lock_name)};
  // The whole series is kept only for what needs it at the end.
  CollectedSeries record;
  record.variable = options.series;
  const bool collect = options.csv || options.expansion || !options.eos.empty() ||
                       !options.thermal_eos.empty() || options.svg || options.report ||
                       options.breaks || !options.segments.empty();
  formats::AnyFormatReader reader(collect);
  BatchEvents events(messages, options.buffer_file, options.keep_going, collect ? &record : nullptr,
                     options.series);
  std::vector<std::string> more_files;
  ExpansionStep expansion;
  EosStep eos;
  ThermalEosStep thermal;
  RunDivisions divisions;
  {
    // Every file goes in place at the end, one after the other; a fault that
    // keeps what was written puts the nine files (and the CSV) in place, an
    // interruption or a failed write none.
    const InterruptionHandlers handlers;
    StagedFiles staged;
    try {
      const SeriesRun run = run_series(options.buffer_file, reader, events, staged, options.series);
      if (run.end == SeriesEnd::file_missing) {
        messages.line(events.missing_report());
        end_stopped_run(staged, options, record, true, messages);
        put_in_place(staged, messages);
        return exit_missing_x_file;
      }
      const std::optional<std::vector<std::string>> written = write_the_rest(
          staged, options, run, record, events, expansion, eos, thermal, divisions, messages);
      put_in_place(staged, messages);
      if (!written) {
        messages.line("no picture, report or analysis written: no entry was accepted");
        if (!options.quiet) messages.line(summary(options, events, {}));
        return exit_no_entry;
      }
      more_files = *written;
    } catch (const RunFault& fault) {
      if (fault.keeps_files()) {
        end_stopped_run(staged, options, record, events.nine_files_opened(), messages);
        put_in_place(staged, messages);
      } else {
        discard_staged(staged, messages);
      }
      throw;
    }
  }
  if (options.plot) plot_every_curve(messages);
  if (!options.quiet) {
    messages.line(summary(options, events, more_files));
    for (const std::string& line : expansion_summary(expansion)) messages.line(line);
    for (const std::string& line : eos_summary(eos)) messages.line(line);
    for (const std::string& line : thermal_eos_summary(thermal)) messages.line(line);
    for (const std::string& line : divisions.summary) messages.line(line);
  }
  return options.strict && messages.warnings() > 0 ? exit_warned : exit_normal;
}

}  // namespace tkcell
