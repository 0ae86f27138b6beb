// 3 x 3 arithmetic of the ground layer: a few lines of the standard library,
// so that the dialogue's run needs no matrix library. The analysis converts
// to Eigen where it needs more.
#pragma once

#include <array>

namespace tkcell {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// sqrt(sum of the squared elements).
double frobenius(const Matrix3& m);

// ||G - H|| / ||H|| (Frobenius norms).
double relative_distance(const Matrix3& g, const Matrix3& h);

}  // namespace tkcell
