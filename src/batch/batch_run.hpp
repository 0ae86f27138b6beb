// A whole batch run in the current directory: the entries read, checked
// and written, then the series' checks, the CSV, the analyses, the pictures
// and the report, under the run lock; every message through `messages`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_events.hpp"
#include "batch/batch_options.hpp"
#include "batch/breaks_step.hpp"
#include "batch/eos_step.hpp"
#include "batch/expansion_step.hpp"
#include "batch/messages.hpp"
#include "batch/segments.hpp"
#include "batch/thermal_eos_step.hpp"
#include "records/staged_files.hpp"
#include "series/collected_series.hpp"
#include "series/series_run.hpp"

namespace tkcell {

// Gives the exit status; a fault that ends the run is thrown as a RunFault
// once the files it keeps are in place.
int run_batch(const BatchOptions& options, Messages& messages);

// What a run found of its series' breaks and segments.
struct RunDivisions {
  // The breaks: looked for with an analysis, --breaks or --segments.
  std::optional<SeriesBreaks> breaks;
  // --breaks or --segments: the spontaneous strain across the first boundary.
  SpontaneousStep spontaneous;
  // --breaks or --segments with an analysis: each segment's results, and the
  // lines that name each segment after the summary.
  std::vector<SegmentAnalysis> segments;
  std::vector<std::string> summary;
};

// Everything after the entry loop: the checks of the series, the CSV, the
// analyses, the pictures and the report, each written under a temporary name
// of `staged`. Gives the files to name in the summary; nothing when no entry
// was accepted and files were asked for that only entries can make.
// `divisions` gets the breaks, the spontaneous strain and the segments'
// results of a run divided by --breaks or --segments.
std::optional<std::vector<std::string>> write_the_rest(
    StagedFiles& staged, const BatchOptions& options, const SeriesRun& run, CollectedSeries& record,
    BatchEvents& events, ExpansionStep& expansion, EosStep& eos, ThermalEosStep& thermal,
    RunDivisions& divisions, Messages& messages);

}  // namespace tkcell
