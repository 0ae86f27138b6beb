// A unit cell in double precision with what is derived from it, computed
// once where the cell is read and only read after: the volume and its
// standard uncertainty, the metric tensor, the Cartesian (orthogonalisation)
// matrix, and whether such a cell can exist. Right angles are exact: cos 90
// is 0 and sin 90 is 1, so an orthogonal cell's volume is the plain product
// abc and its metric tensor diagonal. (The table's single-precision volume
// is another computation, in src/cell.)
#pragma once

#include <array>
#include <optional>
#include <string>

#include "crystal/matrix3.hpp"

namespace tkcell {

// a, b, c (Angstrom), alpha, beta, gamma (degrees).
using CellParameters = std::array<double, 6>;

// G = [a.a a.b a.c; b.a b.b b.c; c.a c.b c.c].
using MetricTensor = Matrix3;

struct UnitCell {
  CellParameters parameters{};
  std::optional<CellParameters> sd;  // standard uncertainties, when the file gives them
  // Why no such cell can exist (see why_impossible); nothing for a possible one.
  std::optional<std::string> impossible;
  double volume = 0.0;  // NaN for a cell that is not possible
  std::optional<double> volume_sd;
  MetricTensor metric{};
  std::optional<double> metric_sd;  // metric_tensor_sd, when the file gives sds
  // The cell vectors a, b, c as the columns, in the frame with z along c,
  // x along a* and y = z x x (the IRE convention of PASCal and EosFit).
  Matrix3 cartesian{};

  bool possible() const { return !impossible; }
  // The uncertainty of cell parameter `i` (0 to 5), when the file gives them.
  std::optional<double> sd_of(std::size_t i) const {
    if (!sd) return std::nullopt;
    return (*sd)[i];
  }
};

UnitCell unit_cell(const CellParameters& parameters,
                   const std::optional<CellParameters>& sd = std::nullopt);

// A possible cell: every length from 0.5 to 10^5 A, every angle at least 1
// degree away from 0 and 180, angles that close (1 - cos^2 alpha - cos^2
// beta - cos^2 gamma + 2 cos alpha cos beta cos gamma above 0) and a volume
// of at least 1 A^3. Beyond these no crystal is measured, and the table's
// single precision cannot hold the cell or its volume.
inline constexpr double shortest_length = 0.5, longest_length = 1e5;  // Angstrom
inline constexpr double smallest_angle = 1.0;                         // degrees from 0 and 180
inline constexpr double smallest_volume = 1.0;                        // cubic Angstrom

// Why a cell is not possible, in words that follow "not a possible cell";
// nothing for a possible one. Every rule of a possible cell is here, and
// only here.
std::optional<std::string> why_impossible(const CellParameters& parameters);
bool cell_possible(const CellParameters& parameters);

// V = abc sqrt(D). A cell whose angles cannot close (a negative radicand)
// has a NaN volume; nothing throws.
double cell_volume(const CellParameters& parameters);

// First-order propagation of the six standard uncertainties, taken as
// independent, the angles' converted to radians.
double cell_volume_sd(const CellParameters& parameters, const CellParameters& sd);

MetricTensor metric_tensor(const CellParameters& parameters);
// The first-order sd of the metric tensor (Frobenius norm, absolute):
// sqrt(sum_p ||dG/dp||^2 sd_p^2), the angles' sds taken in radians.
double metric_tensor_sd(const CellParameters& parameters, const CellParameters& sd);
Matrix3 cartesian_matrix(const CellParameters& parameters);

// The parameters of the cell whose metric tensor is `g`.
CellParameters parameters_of(const MetricTensor& g);

}  // namespace tkcell
