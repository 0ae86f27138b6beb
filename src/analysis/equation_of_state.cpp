#include "analysis/equation_of_state.hpp"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <unsupported/Eigen/NonLinearOptimization>

namespace tkcell {

namespace {

// Steps and limits of the minimiser: MINPACK's tolerances at machine
// precision, so that the fit stops where the numbers stop changing.
constexpr double tolerance = 1e-15;
constexpr int most_reweightings = 20;
constexpr double reweighting_settled = 1e-12;

EosParameters parameters_of(EosModel model, const Eigen::VectorXd& x) {
  return {x(0), x(1), model == EosModel::bm2 ? 4.0 : x(2)};
}

Eigen::VectorXd vector_of(EosModel model, const EosParameters& parameters) {
  Eigen::VectorXd x(eos_parameter_count(model));
  x(0) = parameters.v0;
  x(1) = parameters.k0;
  if (model != EosModel::bm2) x(2) = parameters.kp;
  return x;
}

// The residuals (p_obs - p_calc) / sigma, and their Jacobian by central
// differences, for MINPACK's Levenberg-Marquardt.
struct WeightedResiduals {
  EosModel model;
  std::span<const EosPoint> points;
  Eigen::VectorXd sigma;

  int inputs() const { return eos_parameter_count(model); }
  int values() const { return static_cast<int>(points.size()); }

  int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& residuals) const {
    const EosParameters parameters = parameters_of(model, x);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto n = static_cast<Eigen::Index>(i);
      residuals(n) =
          (points[i].pressure - eos_pressure(model, parameters, points[i].volume)) / sigma(n);
    }
    return 0;
  }

  int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jacobian) const {
    Eigen::VectorXd up(values()), down(values());
    for (Eigen::Index j = 0; j < x.size(); ++j) {
      const double step = 1e-6 * std::max(std::fabs(x(j)), 1.0);
      Eigen::VectorXd shifted = x;
      shifted(j) = x(j) + step;
      (*this)(shifted, up);
      shifted(j) = x(j) - step;
      (*this)(shifted, down);
      jacobian.col(j) = (up - down) / (2.0 * step);
    }
    return 0;
  }
};

bool converged(Eigen::LevenbergMarquardtSpace::Status status) {
  using namespace Eigen::LevenbergMarquardtSpace;
  return status != ImproperInputParameters && status != TooManyFunctionEvaluation &&
         status != UserAsked;
}

bool physical(const EosParameters& p) {
  return std::isfinite(p.v0) && std::isfinite(p.k0) && std::isfinite(p.kp) && p.v0 > 0.0 &&
         p.k0 > 0.0;
}

// One minimisation from `x` with fixed sigmas; false when it does not
// converge to a physical result.
bool minimise(WeightedResiduals& residuals, Eigen::VectorXd& x, int most_evaluations) {
  Eigen::LevenbergMarquardt<WeightedResiduals> minimiser(residuals);
  minimiser.parameters.ftol = tolerance;
  minimiser.parameters.xtol = tolerance;
  minimiser.parameters.gtol = 0.0;
  minimiser.parameters.maxfev = most_evaluations;
  const auto status = minimiser.minimize(x);
  return converged(status) && physical(parameters_of(residuals.model, x));
}

// The sigma of each pressure from its volume's: |dp/dV| sd_V = K(V)/V sd_V
// (EosFit7's effective variance).
Eigen::VectorXd effective_sigmas(EosModel model, const EosParameters& parameters,
                                 std::span<const EosPoint> points) {
  Eigen::VectorXd sigma(static_cast<Eigen::Index>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    sigma(static_cast<Eigen::Index>(i)) = eos_bulk_modulus(model, parameters, points[i].volume) /
                                          points[i].volume * *points[i].volume_sd;
  }
  return sigma;
}

// A start no fit can begin from: V0 the largest volume, K0 = -V0 / slope of
// the line V(p), K' = 4; nothing when the volume does not fall with pressure.
std::optional<EosParameters> starting_point(std::span<const EosPoint> points) {
  double mean_p = 0.0, mean_v = 0.0, largest = 0.0;
  for (const EosPoint& point : points) {
    mean_p += point.pressure;
    mean_v += point.volume;
    largest = std::max(largest, point.volume);
  }
  mean_p /= static_cast<double>(points.size());
  mean_v /= static_cast<double>(points.size());
  double spp = 0.0, spv = 0.0;
  for (const EosPoint& point : points) {
    spp += (point.pressure - mean_p) * (point.pressure - mean_p);
    spv += (point.pressure - mean_p) * (point.volume - mean_v);
  }
  if (!(spp > 0.0) || !(spv < 0.0)) return std::nullopt;
  return EosParameters{largest, -largest / (spv / spp), 4.0};
}

bool weights_available(std::span<const EosPoint> points) {
  return std::all_of(points.begin(), points.end(), [](const EosPoint& point) {
    return point.volume_sd && *point.volume_sd > 0.0 && std::isfinite(*point.volume_sd);
  });
}

}  // namespace

std::string_view eos_model_name(EosModel model) {
  switch (model) {
    case EosModel::bm2:
      return "bm2";
    case EosModel::bm3:
      return "bm3";
    case EosModel::vinet:
      break;
  }
  return "vinet";
}

int eos_parameter_count(EosModel model) {
  return model == EosModel::bm2 ? 2 : 3;
}

double eulerian_strain(double v0, double volume) {
  return (std::pow(v0 / volume, 2.0 / 3.0) - 1.0) / 2.0;
}

std::optional<double> normalised_pressure(double pressure, double f) {
  if (f == 0.0) return std::nullopt;
  return pressure / (3.0 * f * std::pow(1.0 + 2.0 * f, 2.5));
}

double eos_pressure(EosModel model, const EosParameters& p, double volume) {
  if (model == EosModel::vinet) {
    const double x = std::cbrt(volume / p.v0);
    return 3.0 * p.k0 * (1.0 - x) / (x * x) * std::exp(1.5 * (p.kp - 1.0) * (1.0 - x));
  }
  const double f = eulerian_strain(p.v0, volume);
  const double kp = model == EosModel::bm2 ? 4.0 : p.kp;
  return 3.0 * p.k0 * f * std::pow(1.0 + 2.0 * f, 2.5) * (1.0 + 1.5 * (kp - 4.0) * f);
}

double eos_bulk_modulus(EosModel model, const EosParameters& p, double volume) {
  if (model == EosModel::vinet) {
    // K = -V dp/dV = -(x/3) dp/dx, x = (V/V0)^(1/3).
    const double x = std::cbrt(volume / p.v0);
    const double eta = 1.5 * (p.kp - 1.0);
    const double dp_dx = 3.0 * p.k0 * std::exp(eta * (1.0 - x)) *
                         ((x - 2.0) / (x * x * x) - eta * (1.0 - x) / (x * x));
    return -x / 3.0 * dp_dx;
  }
  // K = -V dp/dV = (1 + 2f)/3 dp/df.
  const double f = eulerian_strain(p.v0, volume);
  const double a = 1.5 * ((model == EosModel::bm2 ? 4.0 : p.kp) - 4.0);
  const double g = 1.0 + 2.0 * f;
  const double dp_df = 3.0 * p.k0 *
                       (std::pow(g, 2.5) * (1.0 + a * f) +
                        5.0 * f * std::pow(g, 1.5) * (1.0 + a * f) + a * f * std::pow(g, 2.5));
  return g / 3.0 * dp_df;
}

std::variant<EosFit, std::string> fit_eos(EosModel model, std::span<const EosPoint> points,
                                          const EosFitSettings& settings) {
  const int k = eos_parameter_count(model);
  const auto count = static_cast<int>(points.size());
  if (count <= k) {
    return "it needs at least " + std::to_string(k + 1) + " entries, the series has " +
           std::to_string(count);
  }
  const std::optional<EosParameters> start = starting_point(points);
  if (!start) return std::string("the volume does not fall as the pressure rises");
  const bool weighted = settings.fit == FitKind::wls;
  if (weighted && !weights_available(points)) {
    return std::string("a weighted fit needs every volume's uncertainty above 0");
  }

  WeightedResiduals residuals{model, points, Eigen::VectorXd::Ones(count)};
  Eigen::VectorXd x = vector_of(model, *start);
  const std::string not_converged =
      "the least-squares fit did not converge to a volume and a bulk modulus above 0";
  if (!minimise(residuals, x, settings.most_evaluations)) return not_converged;
  for (int round = 0; weighted && round < most_reweightings; ++round) {
    residuals.sigma = effective_sigmas(model, parameters_of(model, x), points);
    if (!residuals.sigma.allFinite() || (residuals.sigma.array() <= 0.0).any()) {
      return std::string("the weights need a bulk modulus above 0 at every volume");
    }
    const Eigen::VectorXd before = x;
    if (!minimise(residuals, x, settings.most_evaluations)) return not_converged;
    if (((x - before).array().abs() <= reweighting_settled * before.array().abs()).all()) break;
  }

  EosFit fit;
  fit.model = model;
  fit.value = parameters_of(model, x);
  Eigen::VectorXd r(count);
  residuals(x, r);
  Eigen::MatrixXd jacobian(count, k);
  residuals.df(x, jacobian);
  const double chi2 = r.squaredNorm() / static_cast<double>(count - k);
  const Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
  Eigen::MatrixXd covariance = normal.inverse();
  if (weighted) {
    fit.chi2_nu = chi2;
    covariance *= std::max(1.0, chi2);
  } else {
    covariance *= chi2;  // s^2 (J^T J)^-1
  }
  if (!covariance.allFinite() || (covariance.diagonal().array() < 0.0).any()) {
    return std::string("the fit's parameters are not determined by these points");
  }
  fit.sd = {std::sqrt(covariance(0, 0)), std::sqrt(covariance(1, 1)),
            k == 3 ? std::sqrt(covariance(2, 2)) : 0.0};
  double sum = 0.0;
  for (const EosPoint& point : points) {
    const double residual = point.pressure - eos_pressure(model, fit.value, point.volume);
    sum += residual * residual;
    fit.max_residual = std::max(fit.max_residual, std::fabs(residual));
  }
  fit.rms = std::sqrt(sum / static_cast<double>(count));
  return fit;
}

}  // namespace tkcell
