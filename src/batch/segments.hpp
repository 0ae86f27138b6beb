// A batch run's analyses segment by segment: the series split at the
// boundaries (a boundary B puts the entries with x < B before it, x >= B
// after), every analysis asked for run on each segment by the same steps as
// an unsegmented run (each segment with its own reference entry), and their
// files joined: every CSV with a `segment` column first (1, 2, ...), every
// text file with each segment's heading and x range.
#pragma once

#include <string>
#include <vector>

#include "analysis/eos_analysis.hpp"
#include "analysis/expansion.hpp"
#include "analysis/thermal_eos.hpp"
#include "batch/batch_options.hpp"
#include "batch/eos_step.hpp"
#include "batch/expansion_step.hpp"
#include "batch/messages.hpp"
#include "batch/thermal_eos_step.hpp"
#include "records/staged_files.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

// The entries of `record` in each segment between the sorted boundaries.
std::vector<CollectedSeries> split_series(const CollectedSeries& record,
                                          std::vector<double> boundaries);

// One segment's analyses, as an unsegmented run of its entries gives them.
struct SegmentAnalysis {
  std::string heading;  // "segment 1: T from 4 to 841 K, 29 entries"
  // The analysed entries' lowest and highest x; nothing where none is analysed.
  std::optional<double> x_low, x_high;
  std::size_t analysed = 0;  // entries
  ExpansionStep expansion;
  EosStep eos;
  ThermalEosStep thermal;
};

struct SegmentedAnalyses {
  std::vector<std::string> files;    // written
  std::vector<std::string> summary;  // the terminal's lines after the summary
  // Each segment's results and heading, for the pictures and the report, in
  // order of x.
  std::vector<SegmentAnalysis> segments;
};

SegmentedAnalyses run_segmented_analyses(StagedFiles& staged, const BatchOptions& options,
                                         const std::string& title, const CollectedSeries& record,
                                         const std::vector<double>& boundaries, Messages& messages);

}  // namespace tkcell
