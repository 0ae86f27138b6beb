// Integer changes of basis of a cell: new axes in old ones, the metric
// tensor and the cell they give, and their text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "crystal/unit_cell.hpp"

namespace tkcell {

// Row i holds the old axes' coefficients of new axis i.
using ChangeOfBasis = std::array<std::array<int, 3>, 3>;
inline constexpr ChangeOfBasis identity_basis{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

int determinant(const ChangeOfBasis& m);

// M G M^T.
MetricTensor transformed(const MetricTensor& g, const ChangeOfBasis& m);

bool is_signed_permutation(const ChangeOfBasis& m);

// The cell in the new setting. The uncertainties follow a signed
// permutation of the axes; for any other change of basis they are dropped.
UnitCell cell_in_setting(const UnitCell& cell, const ChangeOfBasis& m);

// The new axes in old ones, joined by `separator`: "b,a,-c", "a+b,-a+b,c".
std::string basis_list(const ChangeOfBasis& m, std::string_view separator);
// "(b, a, -c)".
std::string basis_text(const ChangeOfBasis& m);

}  // namespace tkcell
