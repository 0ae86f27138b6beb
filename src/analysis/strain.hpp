// Cell matrices and finite strain between two cells.
#pragma once

#include <Eigen/Dense>
#include <array>

#include "analysis/strain_kind.hpp"

namespace tkcell {

// The cell vectors a, b, c as the columns, in the Cartesian frame with z
// along c, x along a* and y = z x x (the IRE convention of PASCal and
// EoSFit). cell: a, b, c (Angstrom), alpha, beta, gamma (degrees).
Eigen::Matrix3d cell_matrix(const std::array<double, 6>& cell);

// With F = A A_0^-1: Green-Lagrange (F^T F - I)/2, Euler-Almansi
// (I - F^-T F^-1)/2, or the infinitesimal (F + F^T)/2 - I.
Eigen::Matrix3d strain(const Eigen::Matrix3d& cell, const Eigen::Matrix3d& reference,
                       StrainKind kind);

}  // namespace tkcell
