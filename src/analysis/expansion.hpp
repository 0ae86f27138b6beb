// Thermal expansion of a series: principal strains and axes, their linear
// expansion coefficients, the volume's and the edges', and the temperature
// dependence, by PASCal's method (Cliffe & Goodwin, J. Appl. Cryst. 2012)
// with textbook finite strains. Plain results, no input or output.
#pragma once

#include <Eigen/Dense>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "analysis/linear_fit.hpp"
#include "analysis/strain.hpp"

namespace tkcell {

struct SeriesPoint {
  double temperature = 0.0;
  std::array<double, 6> cell{};
};

// Coefficients are in MK^-1 (10^-6 per kelvin).
struct Coefficient {
  double alpha = 0.0;
  double sd = 0.0;
  LineFit fit;  // of the quantity (or the strain) against temperature
};

// The principal axes' names, by ascending alpha.
inline constexpr std::array<const char*, 3> principal_axis_names{"X1", "X2", "X3"};

struct PrincipalAxis {
  Coefficient coefficient;
  std::vector<double> strain;  // at every entry, in temperature order (a fraction)
  // The crystallographic direction [u v w] at every entry: unit length, its
  // largest component positive; nothing where the strain fixes no direction.
  std::vector<std::optional<Eigen::Vector3d>> directions;
};

struct ExpansionResult {
  StrainKind kind = StrainKind::lagrangian;
  std::vector<double> temperatures;   // sorted, the first is the reference
  std::vector<std::size_t> order;     // the input index of every sorted entry
  std::size_t median = 0;             // ceil(N/2) - 1
  std::array<PrincipalAxis, 3> axes;  // X1, X2, X3 by ascending alpha
  std::array<bool, 3> degenerate{};   // an axis whose direction the strain does not fix
  Coefficient volume, a, b, c;
  std::array<std::vector<double>, 4> values;  // a, b, c and V at every entry
  // alpha(T) of a, b, c and V at every entry, from a parabola through
  // x(T); with fewer than four distinct temperatures, nothing.
  std::optional<std::array<std::vector<double>, 4>> alpha_of_t;

  // The direction of axis `k` (0 for X1) at the median entry.
  std::optional<Eigen::Vector3d> median_direction(std::size_t k) const {
    return axes[k].directions[median];
  }
};

// Gives the results, or why the series cannot be analysed (fewer than three
// entries, or fewer than two distinct temperatures).
std::variant<ExpansionResult, std::string> analyse_expansion(std::span<const SeriesPoint> series,
                                                             StrainKind kind);

// Strains at two entries closer than this are one degenerate strain.
inline constexpr double degenerate_strain = 1e-9;

}  // namespace tkcell
