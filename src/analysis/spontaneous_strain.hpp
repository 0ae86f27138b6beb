// Spontaneous strain across a phase transition (Carpenter, Salje &
// Graeme-Barber, Eur. J. Mineral. 10 (1998) 621; Carpenter et al., Am.
// Mineral. 83 (1998) 2): each entry of the low-symmetry phase against the
// cell the other phase's trend gives at its x, each cell parameter of that
// phase fitted by a straight line and extrapolated. The strain is the
// Lagrangian one, E = (F^T F - I)/2 with F = A A_0(x)^-1 (the frame of the
// expansion analysis), its principal values e_1 <= e_2 <= e_3; the volume
// strain e_V = V / V_0(x) - 1. Uncertainties: the entry's cell sds and the
// extrapolated parameters' (from the lines' covariance), taken as
// independent, propagated to first order by central differences. The volume
// strain is then fitted by e_V = A |x - xc|^(2 beta) (the order parameter's
// power law, e_V proportional to Q^2). Plain results, no input or output.
#pragma once

#include <Eigen/Dense>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tkcell {

struct PhaseEntry {
  double x = 0.0;
  std::array<double, 6> cell{};
  std::optional<std::array<double, 6>> sd;
};

struct SpontaneousRow {
  double x = 0.0;
  double e_v = 0.0;
  std::array<double, 3> e{};  // ascending
  std::optional<double> sd_e_v;
  std::array<std::optional<double>, 3> sd_e{};
};

struct PowerLawFit {
  double a = 0.0, sd_a = 0.0;
  double xc = 0.0, sd_xc = 0.0;
  double beta = 0.0, sd_beta = 0.0;
  double rms = 0.0;                                      // of e_V, a fraction
  Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();  // of (A, xc, beta)

  // A |x - xc|^(2 beta), 0 at and beyond xc.
  double value(double x) const;
  // Its sd by the delta method from the covariance: the fit's 1-sigma band.
  double sd_at(double x) const;
};

struct SpontaneousStrain {
  std::vector<SpontaneousRow> rows;  // strains as fractions, in the order of x
  // The fit of e_V, or why there is none.
  std::variant<PowerLawFit, std::string> power_law = std::string("not fitted");
};

// `low` the entries of the low-symmetry phase, `reference` the other
// phase's (at least two distinct x); `transition_side`: the x of the
// reference phase's entry next to the break (xc lies beyond the
// low-symmetry phase's entries, towards it). Nothing when the reference
// phase gives no line.
std::optional<SpontaneousStrain> spontaneous_strain(std::span<const PhaseEntry> low,
                                                    std::span<const PhaseEntry> reference,
                                                    double transition_side);

}  // namespace tkcell
