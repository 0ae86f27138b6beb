// The cell volume in double precision and its standard uncertainty, for the
// CSV table and the expansion analysis.
#pragma once

#include <array>
#include <optional>

namespace tkcell {

// cell: a, b, c (Angstrom), alpha, beta, gamma (degrees). A cell whose angles
// cannot close (a negative radicand) has a NaN volume; nothing throws.
double cell_volume(const std::array<double, 6>& cell);

// First-order propagation of the six standard uncertainties, taken as
// independent, the angles' converted to radians.
double cell_volume_sd(const std::array<double, 6>& cell, const std::array<double, 6>& sd);
// The same when the file may give no uncertainties: then nothing.
std::optional<double> cell_volume_sd(const std::array<double, 6>& cell,
                                     const std::optional<std::array<double, 6>>& sd);

}  // namespace tkcell
