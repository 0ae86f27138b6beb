// Entries far from their neighbours in a series: each entry's metric tensor
// against the one predicted from the entries at the nearest distinct values
// of the series variable, so that long, curved or soft series are not taken
// for strangers.
#pragma once

#include <span>
#include <vector>

#include "analysis/cell_setting.hpp"

namespace tkcell {

struct OutlierCheck {
  // d = ||G - G_predicted|| / ||G_predicted|| of every entry, in input order
  // (a fraction); empty when the series has fewer than four distinct x.
  std::vector<double> distance;
  std::vector<bool> far;  // d above the limit and above every neighbour's d
};

// G predicted by linear interpolation in x between the means of the entries
// at the nearest distinct x below and above; at either end by linear
// extrapolation from the two nearest distinct x. `limit` is a fraction.
OutlierCheck find_outliers(std::span<const double> x, std::span<const MetricTensor> metrics,
                           double limit);

}  // namespace tkcell
