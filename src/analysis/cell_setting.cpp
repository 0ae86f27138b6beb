#include "analysis/cell_setting.hpp"

#include <vector>

namespace tkcell {

namespace {

// Every change of basis with entries -1, 0, 1 and determinant +1, the
// identity first.
std::vector<ChangeOfBasis> unimodular_bases() {
  std::vector<ChangeOfBasis> bases{identity_basis};
  for (int code = 0; code < 19683; ++code) {
    ChangeOfBasis m{};
    int rest = code;
    for (auto& row : m) {
      for (int& entry : row) {
        entry = rest % 3 - 1;
        rest /= 3;
      }
    }
    if (determinant(m) == 1 && m != identity_basis) bases.push_back(m);
  }
  return bases;
}

// Of two changes of basis that fit equally well (a and b swapped needs one
// axis reversed: (b, a, -c) or (b, -a, c)), the one with fewer reversed axes,
// and those as late as possible: the lower the better.
int reversal_weight(const ChangeOfBasis& m) {
  int count = 0, place = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    for (const int entry : m[i]) {
      if (entry < 0) {
        ++count;
        place += i == 0 ? 9 : i == 1 ? 3 : 1;
      }
    }
  }
  return count * 100 + place;
}

}  // namespace

SettingMatch match_setting(const MetricTensor& cell, const MetricTensor& reference) {
  static const std::vector<ChangeOfBasis> bases = unimodular_bases();
  // Distances this close are equal but for rounding.
  constexpr double tie = 1e-12;
  SettingMatch best;
  best.identity_distance = relative_distance(cell, reference);
  best.distance = best.identity_distance;
  for (const ChangeOfBasis& m : bases) {
    const double distance = relative_distance(transformed(cell, m), reference);
    const bool better = distance < best.distance - tie ||
                        (distance <= best.distance + tie && best.basis != identity_basis &&
                         reversal_weight(m) < reversal_weight(best.basis));
    if (better) {
      best.distance = distance;
      best.basis = m;
    }
  }
  if (!(best.distance < 0.1 * best.identity_distance)) {
    best.basis = identity_basis;
    best.distance = best.identity_distance;
  }
  return best;
}

}  // namespace tkcell
