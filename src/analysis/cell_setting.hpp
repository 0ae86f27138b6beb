// The setting of a cell: which integer change of basis brings a cell into
// the setting of another (a and b swapped, an obtuse beta for an acute one),
// judged by their metric tensors.
#pragma once

#include "crystal/change_of_basis.hpp"

namespace tkcell {

struct SettingMatch {
  ChangeOfBasis basis = identity_basis;
  double distance = 0.0;           // of the cell so transformed to the reference
  double identity_distance = 0.0;  // of the cell as it is
};

// Of the 3,480 changes of basis with entries -1, 0, 1 and determinant +1,
// the one that brings `cell` closest to `reference`; the identity where
// another is no closer, or where the best is not below a tenth of the
// identity's distance (a cell near a higher symmetry stays as it is).
SettingMatch match_setting(const MetricTensor& cell, const MetricTensor& reference);

}  // namespace tkcell
