#include "analysis/linear_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/fit_models.hpp"

namespace tkcell {

namespace {

double mean_of(std::span<const double> x) {
  double sum = 0.0;
  for (const double value : x) sum += value;
  return sum / static_cast<double>(x.size());
}

// sum w x / sum w, w = 1 / sd^2; the plain mean where an sd is 0 (a point
// weighed by the uncertainty of its x alone).
double weighted_mean_of(std::span<const double> x, std::span<const double> sd) {
  for (const double s : sd) {
    if (!(s > 0.0)) return mean_of(x);
  }
  double sum = 0.0, weights = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w = 1.0 / (sd[i] * sd[i]);
    sum += w * x[i];
    weights += w;
  }
  return sum / weights;
}

// The polynomial of `degree` about `centre` through the points, fitted to
// y - mean(y) (weighted as the fit) so that the solution's rounding is
// relative to the variation of y rather than to its size; a fit of nothing
// but NaN where the core finds none (fewer distinct x than coefficients, a
// weight not above 0).
LeastSquaresFit polynomial(const PolynomialModel& model, const FitData& data, int degree,
                           bool weighted) {
  const double offset = weighted ? weighted_mean_of(data.y, data.sd_y) : mean_of(data.y);
  std::vector<double> shifted;
  for (const double y : data.y) shifted.push_back(y - offset);
  FitSettings settings;
  settings.weighted = weighted;
  auto fitted = fit_least_squares(model, {data.x, shifted, data.sd_y, data.sd_x},
                                  Eigen::VectorXd::Zero(degree + 1), settings);
  if (auto* fit = std::get_if<LeastSquaresFit>(&fitted)) {
    fit->parameters(0) += offset;
    return std::move(*fit);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  LeastSquaresFit failed;
  failed.parameters = Eigen::VectorXd::Constant(degree + 1, nan);
  failed.covariance = Eigen::MatrixXd::Constant(degree + 1, degree + 1, nan);
  failed.residuals = Eigen::VectorXd::Constant(static_cast<Eigen::Index>(data.x.size()), nan);
  failed.fixed.assign(static_cast<std::size_t>(degree + 1), false);
  return failed;
}

ParabolaFit parabola(std::span<const double> x, std::span<const double> y,
                     std::span<const double> sd, std::span<const double> sd_x, bool weighted) {
  ParabolaFit fit;
  fit.center = mean_of(x);
  const LeastSquaresFit solution =
      polynomial(PolynomialModel(2, fit.center), {x, y, sd, sd_x}, 2, weighted);
  fit.c = solution.parameters;
  fit.covariance = solution.covariance;
  fit.chi2_nu = solution.chi2_nu;
  fit.rms = std::sqrt(solution.residuals.squaredNorm() / static_cast<double>(x.size()));
  return fit;
}

}  // namespace

LineFit fit_line(std::span<const double> x, std::span<const double> y) {
  const double centre = mean_of(x);
  const PolynomialModel model(1, centre);
  const FitData data{x, y, {}, {}};
  const LeastSquaresFit solution = polynomial(model, data, 1, false);
  LineFit fit;
  fit.slope = solution.parameters(1);
  fit.intercept = solution.parameters(0) - fit.slope * centre;
  const Eigen::MatrixXd covariance = heteroscedastic_covariance(model, data, solution);
  fit.slope_sd = std::sqrt(covariance(1, 1));
  fit.centre = centre;
  fit.covariance = covariance.topLeftCorner<2, 2>();
  return fit;
}

LineFit fit_line_weighted(std::span<const double> x, std::span<const double> y,
                          std::span<const double> sd, std::span<const double> sd_x) {
  const double centre = weighted_mean_of(x, sd);
  const LeastSquaresFit solution =
      polynomial(PolynomialModel(1, centre), {x, y, sd, sd_x}, 1, true);
  LineFit fit;
  fit.slope = solution.parameters(1);
  fit.intercept = solution.parameters(0) - fit.slope * centre;
  fit.slope_sd = solution.sd(1);
  fit.chi2_nu = solution.chi2_nu;
  fit.centre = centre;
  fit.covariance = solution.covariance.topLeftCorner<2, 2>();
  return fit;
}

double LineFit::sd_at(double x) const {
  const Eigen::Vector2d gradient(1.0, x - centre);
  return std::sqrt(std::max(0.0, gradient.dot(covariance * gradient)));
}

double ParabolaFit::value(double x) const {
  return value_gradient(x).dot(c);
}

double ParabolaFit::derivative(double x) const {
  return derivative_gradient(x).dot(c);
}

Eigen::Vector3d ParabolaFit::value_gradient(double x) const {
  const double u = x - center;
  return {1.0, u, u * u};
}

Eigen::Vector3d ParabolaFit::derivative_gradient(double x) const {
  return {0.0, 1.0, 2.0 * (x - center)};
}

double ParabolaFit::sd_along(const Eigen::Vector3d& gradient) const {
  return std::sqrt(std::max(0.0, gradient.dot(covariance * gradient)));
}

ParabolaFit fit_parabola(std::span<const double> x, std::span<const double> y) {
  return parabola(x, y, {}, {}, false);
}

ParabolaFit fit_parabola_weighted(std::span<const double> x, std::span<const double> y,
                                  std::span<const double> sd, std::span<const double> sd_x) {
  return parabola(x, y, sd, sd_x, true);
}

}  // namespace tkcell
