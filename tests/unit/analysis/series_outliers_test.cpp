// Entries far from their neighbours, on series whose distances are worked
// out by hand.
#include "analysis/series_outliers.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tkcell {
namespace {

// A cubic cell of edge `a`: G = a^2 I, so d between two is |a^2 - b^2| / b^2.
MetricTensor cubic(double a) {
  return metric_tensor({a, a, a, 90, 90, 90});
}

TEST(SeriesOutliers, OneStrangerIsFarAndItsNeighboursAreNot) {
  // a^2 linear in x: every prediction is exact but at the stranger (x = 40)
  // and where it is used.
  const std::vector<double> x{10, 20, 30, 40, 50, 60, 70};
  std::vector<MetricTensor> g;
  for (const double t : x) g.push_back(cubic(std::sqrt(100.0 + t)));
  g[3] = cubic(std::sqrt(140.0 * 1.1));  // 10 % larger in G
  const OutlierCheck check = find_outliers(x, g, 0.05);
  ASSERT_EQ(check.far.size(), 7u);
  // At x = 40: predicted 140 from 130 and 150, found 154: d = 0.1.
  EXPECT_NEAR(check.distance[3], 0.1, 1e-12);
  // At x = 30: predicted from 120 and 154 at x = 20, 40: 137, found 130,
  // above the limit but below the stranger's.
  EXPECT_NEAR(check.distance[2], 7.0 / 137.0, 1e-12);
  EXPECT_NEAR(check.distance[0], 0.0, 1e-12);
  EXPECT_EQ(check.far, (std::vector<bool>{false, false, false, true, false, false, false}));
}

TEST(SeriesOutliers, ACurvedSeriesIsNotFlagged) {
  // A pressure-like series: 10 % and more of change, curved.
  std::vector<double> x;
  std::vector<MetricTensor> g;
  for (int i = 0; i < 15; ++i) {
    const double p = 0.5 * i;
    x.push_back(p);
    g.push_back(cubic(20.0 * std::pow(1.0 + 0.2 * p, -0.1)));
  }
  const OutlierCheck check = find_outliers(x, g, 0.05);
  for (std::size_t n = 0; n < x.size(); ++n) EXPECT_FALSE(check.far[n]) << x[n];
}

TEST(SeriesOutliers, RepeatsAreAveragedAndFewerThanFourLevelsAreNotChecked) {
  const std::vector<double> three{10, 10, 20, 30};
  const std::vector<MetricTensor> g{cubic(10), cubic(20), cubic(10), cubic(10)};
  EXPECT_TRUE(find_outliers(three, g, 0.05).far.empty());
  // Two entries at x = 10 (G = 100 and 102: mean 101); the others on the line
  // G = 101 + 0 (x - 10): each prediction is 101.
  const std::vector<double> x{10, 10, 20, 30, 40};
  const std::vector<MetricTensor> h{cubic(10), cubic(std::sqrt(102.0)), cubic(std::sqrt(101.0)),
                                    cubic(std::sqrt(101.0)), cubic(std::sqrt(101.0))};
  const OutlierCheck check = find_outliers(x, h, 0.05);
  EXPECT_NEAR(check.distance[0], 1.0 / 101.0, 1e-12);
  EXPECT_NEAR(check.distance[1], 1.0 / 101.0, 1e-12);
  EXPECT_NEAR(check.distance[2], 0.0, 1e-12);
}

}  // namespace
}  // namespace tkcell
