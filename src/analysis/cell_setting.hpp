// The setting of a cell: which integer change of basis brings a cell into
// the setting of another (a and b swapped, an obtuse beta for an acute one),
// judged by their metric tensors.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/cell_with_uncertainty.hpp"

namespace tkcell {

// G = [a.a a.b a.c; b.a b.b b.c; c.a c.b c.c] of a cell (a, b, c, alpha,
// beta, gamma in degrees).
using MetricTensor = std::array<std::array<double, 3>, 3>;
MetricTensor metric_tensor(const std::array<double, 6>& cell);

// ||G - H|| / ||H|| (Frobenius norms).
double relative_distance(const MetricTensor& g, const MetricTensor& h);

// New axes in old ones: row i holds the old axes' coefficients of new axis i.
using ChangeOfBasis = std::array<std::array<int, 3>, 3>;
inline constexpr ChangeOfBasis identity_basis{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// M G M^T.
MetricTensor transformed(const MetricTensor& g, const ChangeOfBasis& m);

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

// The cell in the new setting. The uncertainties follow a signed
// permutation of the axes; for any other change of basis they are dropped.
CellWithUncertainty cell_in_setting(const CellWithUncertainty& cell, const ChangeOfBasis& m);

bool is_signed_permutation(const ChangeOfBasis& m);

// The new axes in old ones, joined by `separator`: "b,a,-c", "a+b,-a+b,c".
std::string basis_list(const ChangeOfBasis& m, std::string_view separator);
// "(b, a, -c)".
std::string basis_text(const ChangeOfBasis& m);

}  // namespace tkcell
