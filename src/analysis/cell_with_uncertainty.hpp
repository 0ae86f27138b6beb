// A cell in double precision with its volume and their standard
// uncertainties: computed once for each accepted entry, read by the CSV,
// the pictures, the report and the expansion analysis. (The table's
// single-precision volume is another computation, in src/cell.)
#pragma once

#include <array>
#include <optional>

namespace tkcell {

struct CellWithUncertainty {
  std::array<double, 6> cell{};  // a, b, c (Angstrom), alpha, beta, gamma (degrees)
  std::optional<std::array<double, 6>> sd;
  // A cell that can exist and be analysed (cell_possible). Any other has no
  // volume.
  bool possible = true;
  double volume = 0.0;  // NaN for a cell that is not possible
  std::optional<double> volume_sd;

  // The uncertainty of cell parameter `i` (0 to 5), when the file gives them.
  std::optional<double> sd_of(std::size_t i) const {
    if (!sd) return std::nullopt;
    return (*sd)[i];
  }
};

// A possible cell: every length from 0.5 to 10^5 A, every angle at least 1
// degree away from 0 and 180, angles that close (1 - cos^2 alpha - cos^2
// beta - cos^2 gamma + 2 cos alpha cos beta cos gamma above 0) and a volume
// of at least 1 A^3. Beyond these no crystal is measured, and the table's
// single precision cannot hold the cell or its volume.
inline constexpr double shortest_length = 0.5, longest_length = 1e5;  // Angstrom
inline constexpr double smallest_angle = 1.0;                         // degrees from 0 and 180
inline constexpr double smallest_volume = 1.0;                        // cubic Angstrom
bool cell_possible(const std::array<double, 6>& cell);

CellWithUncertainty cell_with_uncertainty(const std::array<double, 6>& cell,
                                          const std::optional<std::array<double, 6>>& sd);

// A cell whose angles cannot close (a negative radicand) has a NaN volume;
// nothing throws.
double cell_volume(const std::array<double, 6>& cell);

// First-order propagation of the six standard uncertainties, taken as
// independent, the angles' converted to radians.
double cell_volume_sd(const std::array<double, 6>& cell, const std::array<double, 6>& sd);

}  // namespace tkcell
