#include "analysis/series_outliers.hpp"

#include <algorithm>
#include <map>

namespace tkcell {

namespace {

MetricTensor along(const MetricTensor& from, const MetricTensor& to, double fraction) {
  MetricTensor result{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      result[i][j] = from[i][j] + (to[i][j] - from[i][j]) * fraction;
    }
  }
  return result;
}

}  // namespace

OutlierCheck find_outliers(std::span<const double> x, std::span<const MetricTensor> metrics,
                           double limit) {
  // The entries at each distinct x, and the mean of their metrics.
  std::map<double, std::vector<std::size_t>> at;
  for (std::size_t n = 0; n < x.size(); ++n) at[x[n]].push_back(n);
  OutlierCheck check;
  if (at.size() < 4) return check;
  std::vector<double> levels;
  std::vector<std::vector<std::size_t>> members;
  std::vector<MetricTensor> means;
  for (const auto& [value, entries] : at) {
    MetricTensor mean{};
    for (const std::size_t n : entries) {
      for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) mean[i][j] += metrics[n][i][j] / entries.size();
      }
    }
    levels.push_back(value);
    members.push_back(entries);
    means.push_back(mean);
  }
  const std::size_t last = levels.size() - 1;
  // The two levels each level's prediction uses.
  const auto used = [&](std::size_t k) -> std::pair<std::size_t, std::size_t> {
    if (k == 0) return {1, 2};
    if (k == last) return {last - 2, last - 1};
    return {k - 1, k + 1};
  };
  check.distance.assign(x.size(), 0.0);
  for (std::size_t k = 0; k <= last; ++k) {
    const auto [low, high] = used(k);
    const double fraction = (levels[k] - levels[low]) / (levels[high] - levels[low]);
    const MetricTensor predicted = along(means[low], means[high], fraction);
    for (const std::size_t n : members[k]) {
      check.distance[n] = relative_distance(metrics[n], predicted);
    }
  }
  check.far.assign(x.size(), false);
  for (std::size_t k = 0; k <= last; ++k) {
    const auto [low, high] = used(k);
    double neighbours = 0.0;
    for (const std::size_t level : {low, high}) {
      for (const std::size_t n : members[level]) {
        neighbours = std::max(neighbours, check.distance[n]);
      }
    }
    for (const std::size_t n : members[k]) {
      check.far[n] = check.distance[n] > limit && check.distance[n] >= neighbours;
    }
  }
  return check;
}

}  // namespace tkcell
