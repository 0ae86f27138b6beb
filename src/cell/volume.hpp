// Unit-cell volume of a triclinic cell from its six parameters.
#pragma once

#include <array>

namespace tkcell {

// cell: a, b, c (Angstrom), alpha, beta, gamma (degrees). The volume in cubic
// Angstrom, evaluated in a fixed order and precision so that the stored
// single-precision result is the same bit for bit everywhere. A negative
// radicand gives the default quiet NaN with its sign bit set.
void volume_calculation(const std::array<float, 6>& cell, float& volume);

}  // namespace tkcell
