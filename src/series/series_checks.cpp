#include "series/series_checks.hpp"

#include <algorithm>

#include "analysis/series_outliers.hpp"
#include "text_writing/number_text.hpp"

namespace tkcell {

namespace {

// The possible entries, the reference (the first at the lowest
// temperature) first.
std::vector<CollectedEntry*> possible_entries(CollectedSeries& series) {
  std::vector<CollectedEntry*> possible;
  std::size_t reference = 0;
  for (CollectedEntry& entry : series.accepted) {
    if (!entry.observation.cell.possible) continue;
    if (!possible.empty() &&
        entry.observation.temperature.value < possible[reference]->observation.temperature.value) {
      reference = possible.size();
    }
    possible.push_back(&entry);
  }
  if (!possible.empty())
    std::rotate(possible.begin(), possible.begin() + reference, possible.begin() + reference + 1);
  return possible;
}

void match_settings(const std::vector<CollectedEntry*>& entries, std::vector<SeriesNote>& notes) {
  const MetricTensor reference = metric_tensor(entries.front()->matched.cell);
  for (std::size_t n = 1; n < entries.size(); ++n) {
    CollectedEntry& entry = *entries[n];
    const SettingMatch match = match_setting(metric_tensor(entry.matched.cell), reference);
    if (match.basis == identity_basis) continue;
    entry.setting = match.basis;
    entry.matched = cell_in_setting(entry.observation.cell, match.basis);
    std::string text =
        "indexed in another setting; taken in the reference setting as " + basis_text(match.basis);
    if (entry.observation.cell.sd && !entry.matched.sd) {
      text += " (its cell uncertainties are dropped: they do not follow this change of axes)";
    }
    notes.push_back({entry.line, entry.observation.file, text});
  }
}

void mark_far_entries(const std::vector<CollectedEntry*>& entries, double limit,
                      std::vector<SeriesNote>& notes) {
  std::vector<double> x;
  std::vector<MetricTensor> metrics;
  for (const CollectedEntry* entry : entries) {
    x.push_back(entry->observation.temperature.value);
    metrics.push_back(metric_tensor(entry->matched.cell));
  }
  const OutlierCheck check = find_outliers(x, metrics, limit);
  for (std::size_t n = 0; n < check.far.size(); ++n) {
    if (!check.far[n]) continue;
    CollectedEntry& entry = *entries[n];
    entry.far = check.distance[n];
    notes.push_back({entry.line, entry.observation.file,
                     "far from the series (" + fixed_text(check.distance[n] * 100.0, 1) +
                         " %): another crystal or phase? left out of the expansion fit"});
  }
}

}  // namespace

std::vector<SeriesNote> check_series(CollectedSeries& series, double outlier_limit) {
  std::vector<SeriesNote> notes;
  for (CollectedEntry& entry : series.accepted) entry.matched = entry.observation.cell;
  const std::vector<CollectedEntry*> entries = possible_entries(series);
  if (entries.size() < 2) return notes;
  match_settings(entries, notes);
  if (outlier_limit > 0.0) mark_far_entries(entries, outlier_limit, notes);
  return notes;
}

}  // namespace tkcell
