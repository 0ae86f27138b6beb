// Entries far from their neighbours, on series whose distances and sds are
// worked out by hand.
#include "analysis/series_outliers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace tkcell {
namespace {

// A cubic cell of edge a: G = a^2 I, so r between two is |a^2 - b^2| / b^2,
// and with an sd s of each edge (angles exact) ||dG/da_i|| = 2a for each of
// the three edges: sd(G) = 2 sqrt(3) a s, relative 2 s / a.
OutlierEntry cubic(double x, double a_squared, std::optional<double> edge_sd = std::nullopt) {
  const double a = std::sqrt(a_squared);
  OutlierEntry entry{x, metric_tensor({a, a, a, 90, 90, 90}), std::nullopt};
  if (edge_sd)
    entry.metric_sd =
        metric_tensor_sd({a, a, a, 90, 90, 90}, {*edge_sd, *edge_sd, *edge_sd, 0, 0, 0});
  return entry;
}

// a^2 = 100 + x at every x, but `factor` times that at `changed`.
std::vector<OutlierEntry> linear_series(const std::vector<double>& x, double changed, double factor,
                                        std::optional<double> edge_sd = std::nullopt) {
  std::vector<OutlierEntry> series;
  for (const double t : x) {
    series.push_back(cubic(t, (100.0 + t) * (t == changed ? factor : 1.0), edge_sd));
  }
  return series;
}

std::set<double> far_x(const std::vector<OutlierEntry>& series, OutlierLimits limits = {}) {
  const OutlierCheck check = find_outliers(series, limits);
  std::set<double> far;
  for (std::size_t n = 0; n < check.far.size(); ++n) {
    if (check.far[n]) far.insert(series[n].x);
  }
  return far;
}

const std::vector<double> seven{10, 20, 30, 40, 50, 60, 70};
const std::vector<double> vt_like{200, 210, 220, 225, 230, 240};
const std::vector<double> five{10, 20, 30, 40, 50};

struct FarCase {
  std::string what;
  std::vector<OutlierEntry> series;
  std::set<double> far;  // every other entry must not be flagged
};

// Every good entry lies on the line a^2 = 100 + x, so every pair of good
// levels predicts it exactly (r = 0); a stranger 10 % off in a^2 has r = 0.1
// from any pair of good levels, and at most one level of each pair is it.
TEST(SeriesOutliers, FlagsTheStrangerAndNoOtherEntry) {
  // A soft, curved compression: a = 20 (1 + 0.2 p)^-0.1, 10 % over the series,
  // r at most 0.2 % (the nearest pair's chord) by a separate calculation.
  std::vector<OutlierEntry> curved;
  for (int i = 0; i < 15; ++i) {
    const double p = 0.5 * i;
    const double a = 20.0 * std::pow(1.0 + 0.2 * p, -0.1);
    curved.push_back(cubic(p, a * a, 1e-4));
  }
  const std::vector<FarCase> cases{
      {"a stranger inside", linear_series(seven, 40, 1.1), {40}},
      {"a stranger at the low end", linear_series(seven, 10, 1.1), {10}},
      {"a stranger at the high end", linear_series(seven, 70, 1.1), {70}},
      {"a stranger next to the low end", linear_series(seven, 20, 1.1), {20}},
      {"a stranger next to the high end, 200-240 with it at 225",
       linear_series(vt_like, 225, 1.07),
       {225}},
      {"a stranger 2 % off among four levels", linear_series({10, 20, 30, 40}, 40, 1.02), {40}},
      {"0.5 % off, no sds: below the limit", linear_series(seven, 40, 1.005), {}},
      {"0.4 % off, far beyond its sds (46 of them at least)",
       linear_series(five, 30, 1.004, 2e-4),
       {30}},
      {"0.4 % off, within 20 of its large sds (9.3 at most)",
       linear_series(five, 30, 1.004, 2e-3),
       {}},
      {"0.2 % off: below a quarter of the limit, whatever its sds",
       linear_series(five, 30, 1.002, 1e-7),
       {}},
      {"a curved soft series", curved, {}},
  };
  for (const FarCase& c : cases) EXPECT_EQ(far_x(c.series), c.far) << c.what;
}

TEST(SeriesOutliers, DistancesAreTheBestPairsPrediction) {
  const std::vector<OutlierEntry> series = linear_series(seven, 40, 1.1);
  const OutlierCheck check = find_outliers(series, {});
  ASSERT_EQ(check.distance.size(), 7u);
  EXPECT_NEAR(check.distance[3], 0.1, 1e-12);  // 154 against 140
  for (const std::size_t n : {0u, 1u, 2u, 4u, 5u, 6u}) EXPECT_NEAR(check.distance[n], 0.0, 1e-12);
  for (const auto& sd : check.distance_sd) EXPECT_FALSE(sd.has_value());
}

TEST(SeriesOutliers, TheSdIsTheEntrysAndThePairsWeightedByTheLine) {
  // Levels 20 and 30 on a^2 = 100 + x, level 10 far off (a^2 = 115), so the
  // entry at 40 is best predicted by the line through 20 and 30:
  // G(40) = 2 G(30) - G(20), w_30 = 2, w_20 = -1. Two entries at 30 give
  // that level the sd of their mean.
  const double s = 1e-3;  // every edge's sd
  const std::vector<OutlierEntry> series{cubic(10, 115, s), cubic(20, 120, s), cubic(30, 130, s),
                                         cubic(30, 130, s), cubic(40, 140 * 1.004, s)};
  const OutlierCheck check = find_outliers(series, {});
  ASSERT_EQ(check.distance.size(), 5u);
  EXPECT_NEAR(check.distance[4], 0.004, 1e-12);
  // Relative sds: 2 s / a of one entry, sqrt(2) (2 s / a) / 2 of a mean of two.
  const double s_40 = 2 * s / std::sqrt(140 * 1.004);
  const double s_30 = std::sqrt(2.0) * s / std::sqrt(130.0);
  const double s_20 = 2 * s / std::sqrt(120.0);
  ASSERT_TRUE(check.distance_sd[4].has_value());
  EXPECT_NEAR(*check.distance_sd[4], std::sqrt(s_40 * s_40 + 4 * s_30 * s_30 + s_20 * s_20), 1e-12);
  // 0.004 is 11.4 of that sd: not far at 20, far at 10.
  EXPECT_FALSE(check.far[4]);
  EXPECT_TRUE(find_outliers(series, {0.01, 10.0}).far[4]);
  // Without the sd of one level of the pair there is no sd to compare with.
  std::vector<OutlierEntry> partly = series;
  partly[1].metric_sd.reset();
  EXPECT_FALSE(find_outliers(partly, {0.01, 10.0}).distance_sd[4].has_value());
  EXPECT_FALSE(find_outliers(partly, {0.01, 10.0}).far[4]);
}

TEST(SeriesOutliers, TheMetricSdAgreesWithNumericalDerivatives) {
  const std::array<double, 6> cell{10.27, 4.67, 11.31, 88.0, 92.18, 95.5};
  const std::array<double, 6> sd{6e-4, 3.6e-4, 8e-4, 0.005, 0.0068, 0.004};
  double variance = 0.0;
  for (std::size_t p = 0; p < 6; ++p) {
    const double h = 1e-5;
    std::array<double, 6> up = cell, down = cell;
    up[p] += h;
    down[p] -= h;
    const MetricTensor g_up = metric_tensor(up), g_down = metric_tensor(down);
    double squared = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        const double derivative = (g_up[i][j] - g_down[i][j]) / (2 * h);  // per degree for angles
        squared += derivative * derivative;
      }
    }
    variance += squared * sd[p] * sd[p];
  }
  EXPECT_NEAR(metric_tensor_sd(cell, sd), std::sqrt(variance), 1e-8 * std::sqrt(variance));
  // The cubic cell by hand: 2 sqrt(3) a s, and the right angles' sds add
  // 2 a^4 (s in radians)^2 each.
  EXPECT_NEAR(metric_tensor_sd({10, 10, 10, 90, 90, 90}, {0.01, 0.01, 0.01, 0, 0, 0}),
              2 * std::sqrt(3.0) * 10 * 0.01, 1e-12);
  const double radians = 0.1 * std::numbers::pi / 180;
  EXPECT_NEAR(metric_tensor_sd({10, 10, 10, 90, 90, 90}, {0, 0, 0, 0.1, 0.1, 0.1}),
              std::sqrt(3 * 2 * 1e4 * radians * radians), 1e-12);
}

TEST(SeriesOutliers, RepeatsAreAveragedAndFewerThanFourLevelsOrNoLimitAreNotChecked) {
  const std::vector<OutlierEntry> three{cubic(10, 100), cubic(10, 400), cubic(20, 100),
                                        cubic(30, 100)};
  EXPECT_TRUE(find_outliers(three, {}).far.empty());
  EXPECT_TRUE(find_outliers(linear_series(seven, 40, 1.1), {0.0, 20.0}).far.empty());
  // Two entries at x = 10 (a^2 = 100 and 102: mean 101); the others on
  // a^2 = 101: each prediction from the other levels is 101.
  const std::vector<OutlierEntry> h{cubic(10, 100), cubic(10, 102), cubic(20, 101), cubic(30, 101),
                                    cubic(40, 101)};
  const OutlierCheck check = find_outliers(h, {});
  EXPECT_NEAR(check.distance[0], 1.0 / 101.0, 1e-12);
  EXPECT_NEAR(check.distance[1], 1.0 / 101.0, 1e-12);
  EXPECT_NEAR(check.distance[2], 0.0, 1e-12);
}

// Quartz from 4 to 881 K through its alpha-beta transition (Carpenter et
// al. 1998, Am. Mineral. 83, 2), sds of 1e-5 A: r stays below 0.05 %, but
// reaches some 68 of its sds near the transition (a separate calculation).
// The quarter of the limit keeps every entry; without it they would go.
TEST(SeriesOutliers, QuartzThroughItsTransitionKeepsEveryEntry) {
  const std::string path = std::string(TKCELL_REALDATA_DIR) + "/eos/quartz_vt_carpenter1998.tsv";
  std::ifstream table(path);
  if (!table) GTEST_SKIP() << "no real data beside the checkout";
  std::vector<OutlierEntry> series;
  std::string line;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    double t = 0, a = 0, sd_a = 0, c = 0, sd_c = 0;
    if (!(fields >> t >> a >> sd_a >> c >> sd_c)) continue;
    const std::array<double, 6> cell{a, a, c, 90, 90, 120};
    series.push_back({t, metric_tensor(cell), metric_tensor_sd(cell, {sd_a, sd_a, sd_c, 0, 0, 0})});
  }
  ASSERT_EQ(series.size(), 40u);
  const OutlierCheck check = find_outliers(series, {});
  double largest = 0.0, most_sds = 0.0;
  for (std::size_t n = 0; n < series.size(); ++n) {
    EXPECT_FALSE(check.far[n]) << series[n].x;
    largest = std::max(largest, check.distance[n]);
    if (check.distance_sd[n])
      most_sds = std::max(most_sds, check.distance[n] / *check.distance_sd[n]);
  }
  EXPECT_LT(largest, 0.0005);
  EXPECT_GT(most_sds, 60.0);
}

}  // namespace
}  // namespace tkcell
