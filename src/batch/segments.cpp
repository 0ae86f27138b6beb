#include "batch/segments.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "batch/eos_step.hpp"
#include "batch/expansion_step.hpp"
#include "batch/step_settings.hpp"
#include "batch/thermal_eos_step.hpp"
#include "records/interruption.hpp"
#include "records/run_fault.hpp"
#include "report/expansion_files.hpp"
#include "text_writing/csv_fields.hpp"

namespace tkcell {

namespace {

std::size_t segment_of(double x, const std::vector<double>& sorted_boundaries) {
  return static_cast<std::size_t>(
      std::upper_bound(sorted_boundaries.begin(), sorted_boundaries.end(), x) -
      sorted_boundaries.begin());
}

// The lines of a file, without their CR LF.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

struct Written {
  std::size_t segment;
  std::string text;
};

// One segment's analyses, by the steps an unsegmented run takes, into
// `scratch`.
void analyse_segment(StagedFiles& scratch, const BatchOptions& options, const std::string& title,
                     const CollectedSeries& record, SegmentAnalysis& segment,
                     std::vector<std::string>& files, std::vector<std::string>& summary,
                     Messages& messages) {
  std::optional<EosResults> pressure_fits;
  if (fits_pressure(options)) {
    pressure_fits =
        fit_pressure_series(record, pressure_models(options), options.fit, options.fixed, messages);
  }
  ThermalEosStep& thermal = segment.thermal;
  if (!options.thermal_eos.empty()) {
    thermal = run_thermal_eos_step(scratch, record, thermal_eos_settings(options), title,
                                   options.buffer_file, messages);
  }
  ExpansionStep& expansion = segment.expansion;
  if (options.expansion) {
    expansion =
        run_expansion_step(scratch, record, expansion_options(options), title, options.buffer_file,
                           messages, pressure_fits ? &*pressure_fits : nullptr,
                           options.thermal_eos.empty() ? nullptr : &thermal.results);
    files.insert(files.end(), expansion.files.begin(), expansion.files.end());
    for (const std::string& line : expansion_summary(expansion)) summary.push_back(line);
  }
  files.insert(files.end(), thermal.files.begin(), thermal.files.end());
  for (const std::string& line : thermal_eos_summary(thermal)) summary.push_back(line);
  if (!options.eos.empty()) {
    segment.eos = write_eos_step(scratch, std::move(*pressure_fits), title, options.buffer_file);
    files.insert(files.end(), segment.eos.files.begin(), segment.eos.files.end());
    for (const std::string& line : eos_summary(segment.eos)) summary.push_back(line);
  }
}

}  // namespace

std::vector<CollectedSeries> split_series(const CollectedSeries& record,
                                          std::vector<double> boundaries) {
  std::sort(boundaries.begin(), boundaries.end());
  boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
  std::vector<CollectedSeries> segments(boundaries.size() + 1);
  for (CollectedSeries& segment : segments) segment.variable = record.variable;
  for (const CollectedEntry& entry : record.accepted) {
    segments[segment_of(entry.observation.x.value, boundaries)].accepted.push_back(entry);
  }
  // A skipped entry is told in the segment its value falls in.
  for (const EntryOutcome& entry : record.entries) {
    double x = 0.0;
    const char* end = entry.x_text.data() + entry.x_text.size();
    if (std::from_chars(entry.x_text.data(), end, x).ptr != end) continue;
    segments[segment_of(x, boundaries)].entries.push_back(entry);
  }
  return segments;
}

SegmentedAnalyses run_segmented_analyses(StagedFiles& staged, const BatchOptions& options,
                                         const std::string& title, const CollectedSeries& record,
                                         const std::vector<double>& boundaries,
                                         Messages& messages) {
  SegmentedAnalyses result;
  const std::vector<CollectedSeries> segments = split_series(record, boundaries);
  const SeriesVariableTraits& variable = traits_of(options.series);
  std::vector<std::string> order;  // the file names in the order first written
  std::map<std::string, std::vector<Written>> written;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    stop_if_interrupted();
    const CollectedSeries& segment = segments[k];
    std::string heading = "segment " + std::to_string(k + 1) + ": ";
    SegmentAnalysis analyses;
    std::vector<const CollectedEntry*> analysed;
    for (const CollectedEntry& entry : segment.accepted) {
      if (entry.analysed()) analysed.push_back(&entry);
    }
    if (analysed.empty()) {
      heading += "no analysed entry";
    } else {
      const auto [low, high] =
          std::minmax_element(analysed.begin(), analysed.end(), [](const auto* l, const auto* r) {
            return l->observation.x.value < r->observation.x.value;
          });
      heading += std::string(variable.symbol) + " from " + (*low)->x_text + " to " +
                 (*high)->x_text + " " + std::string(variable.unit) + ", " +
                 std::to_string(analysed.size()) + (analysed.size() == 1 ? " entry" : " entries");
      analyses.x_low = (*low)->observation.x.value;
      analyses.x_high = (*high)->observation.x.value;
    }
    analyses.heading = heading;
    analyses.analysed = analysed.size();
    // Where the segment's warnings begin.
    if (!options.quiet) messages.line(heading);
    std::vector<std::string> files, summary;
    {
      // Each segment's files under their own names in a scratch set, read
      // back and joined; its temporaries go with it.
      StagedFiles scratch;
      analyse_segment(scratch, options, title, segment, analyses, files, summary, messages);
      for (const std::string& name : files) {
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
        // A part that cannot be read back would leave the joined file short
        // without a word: the run ends as for a write that failed.
        std::optional<std::string> text = scratch.contents(name);
        if (!text) {
          throw RunFault(exit_write_failed,
                         "cannot read back " + name + " of segment " + std::to_string(k + 1),
                         FaultEffect::discards_files);
        }
        written[name].push_back({k + 1, std::move(*text)});
      }
    }
    result.segments.push_back(std::move(analyses));
    if (!summary.empty()) {
      result.summary.push_back(heading);
      result.summary.insert(result.summary.end(), summary.begin(), summary.end());
    }
  }
  for (const std::string& name : order) {
    OutputFile file = staged.create(name);
    const bool csv = name.ends_with(".csv");
    bool header_written = false;
    for (const Written& part : written[name]) {
      const std::vector<std::string> lines = lines_of(part.text);
      if (csv) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (i == 0) {
            if (!header_written) file.write_record("segment," + lines[0]);
            header_written = true;
            continue;
          }
          file.write_record(std::to_string(part.segment) + "," + lines[i]);
        }
      } else {
        file.write_record(result.segments[part.segment - 1].heading);
        file.write_record("");
        for (const std::string& line : lines) file.write_record(line);
        file.write_record("");
      }
    }
    file.close();
    result.files.push_back(name);
  }
  return result;
}

}  // namespace tkcell
