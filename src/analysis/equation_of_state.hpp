// Equations of state of a pressure series: p(V) fitted by non-linear least
// squares (Levenberg-Marquardt, Eigen's MINPACK port) with pressure as the
// dependent variable, as EosFit7 (Angel, Gonzalez-Platas & Alvaro 2014) and
// PASCal do; the normalised pressure F against the Eulerian strain f (Angel
// 2000). Plain results, no input or output.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "analysis/expansion.hpp"

namespace tkcell {

// bm2: third-order Birch-Murnaghan with K' fixed at 4 (second order); bm3:
// Birch (1947); vinet: Vinet et al. (1987).
enum class EosModel { bm2, bm3, vinet };

std::string_view eos_model_name(EosModel model);  // "bm2", "bm3", "vinet"
// The number of fitted parameters: 2 for bm2, 3 otherwise.
int eos_parameter_count(EosModel model);

struct EosParameters {
  double v0 = 0.0;  // A^3
  double k0 = 0.0;  // GPa
  double kp = 4.0;  // K' = dK/dp, dimensionless
};

// One entry of the series: its pressure (GPa), its volume (A^3) and the
// volume's uncertainty where the file gives one.
struct EosPoint {
  double pressure = 0.0;
  double volume = 0.0;
  std::optional<double> volume_sd;
};

// p(V) of a model, GPa.
double eos_pressure(EosModel model, const EosParameters& parameters, double volume);
// The bulk modulus K(V) = -V dp/dV of a model, GPa.
double eos_bulk_modulus(EosModel model, const EosParameters& parameters, double volume);
// The Eulerian finite strain f = ((V0/V)^(2/3) - 1) / 2.
double eulerian_strain(double v0, double volume);
// The normalised pressure F = p / (3 f (1 + 2f)^(5/2)), GPa; nothing at f = 0.
std::optional<double> normalised_pressure(double pressure, double f);

struct EosFit {
  EosModel model = EosModel::bm3;
  EosParameters value;
  EosParameters sd;           // sd.kp is 0 where K' is fixed (bm2)
  double rms = 0.0;           // sqrt(mean r^2) of p_obs - p_calc, GPa
  double max_residual = 0.0;  // the largest |p_obs - p_calc|, GPa
  // With weights: chi2 / (N - k); the errors are inflated by sqrt(chi2_nu)
  // when it exceeds 1. Nothing for an unweighted fit.
  std::optional<double> chi2_nu;
};

struct EosFitSettings {
  FitKind fit = FitKind::ols;
  // The most evaluations of the residuals the minimiser may make.
  int most_evaluations = 4000;
};

// The fit of `model` through the points, or why there is none: too few
// points (N <= k), a volume that does not fall with pressure, weights
// asked for without volume uncertainties, or a minimisation that does not
// converge to a bulk modulus and a volume above zero.
std::variant<EosFit, std::string> fit_eos(EosModel model, std::span<const EosPoint> points,
                                          const EosFitSettings& settings = {});

}  // namespace tkcell
