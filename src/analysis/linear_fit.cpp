#include "analysis/linear_fit.hpp"

#include <algorithm>
#include <cmath>

namespace tkcell {

namespace {

// Solves X c = y in the least-squares sense with weights w (all 1 for an
// unweighted fit); gives c, (X^T W X)^-1 and sum w r^2.
struct Solution {
  Eigen::VectorXd c;
  Eigen::MatrixXd inverse_normal;
  double weighted_squares = 0.0;
  Eigen::VectorXd residuals;
};

Solution solve(const Eigen::MatrixXd& design, const Eigen::VectorXd& y, const Eigen::VectorXd& w) {
  const Eigen::VectorXd root_w = w.cwiseSqrt();
  const Eigen::MatrixXd scaled = root_w.asDiagonal() * design;
  Solution solution;
  solution.c = scaled.colPivHouseholderQr().solve(root_w.cwiseProduct(y));
  solution.inverse_normal = (scaled.transpose() * scaled).inverse();
  solution.residuals = y - design * solution.c;
  solution.weighted_squares = (w.array() * solution.residuals.array().square()).sum();
  return solution;
}

Eigen::MatrixXd design_of(std::span<const double> x, double center, int columns) {
  Eigen::MatrixXd design(static_cast<Eigen::Index>(x.size()), columns);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double u = x[i] - center;
    double power = 1.0;
    for (int j = 0; j < columns; ++j) {
      design(static_cast<Eigen::Index>(i), j) = power;
      power *= u;
    }
  }
  return design;
}

Eigen::VectorXd vector_of(std::span<const double> values) {
  Eigen::VectorXd vector(static_cast<Eigen::Index>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) vector(static_cast<Eigen::Index>(i)) = values[i];
  return vector;
}

Eigen::VectorXd weights_of(std::span<const double> sd) {
  Eigen::VectorXd w(static_cast<Eigen::Index>(sd.size()));
  for (std::size_t i = 0; i < sd.size(); ++i)
    w(static_cast<Eigen::Index>(i)) = 1.0 / (sd[i] * sd[i]);
  return w;
}

double mean_of(std::span<const double> x) {
  double sum = 0.0;
  for (const double value : x) sum += value;
  return sum / static_cast<double>(x.size());
}

ParabolaFit parabola(std::span<const double> x, std::span<const double> y, const Eigen::VectorXd& w,
                     bool weighted) {
  ParabolaFit fit;
  fit.center = mean_of(x);
  const Solution solution = solve(design_of(x, fit.center, 3), vector_of(y), w);
  fit.c = solution.c;
  const double freedom = static_cast<double>(x.size()) - 3.0;
  if (weighted) {
    if (freedom > 0) fit.chi2_nu = solution.weighted_squares / freedom;
    fit.covariance = solution.inverse_normal * std::max(1.0, fit.chi2_nu.value_or(1.0));
  } else if (freedom > 0) {
    fit.covariance = solution.inverse_normal * (solution.weighted_squares / freedom);
  }
  fit.rms = std::sqrt(solution.residuals.squaredNorm() / static_cast<double>(x.size()));
  return fit;
}

}  // namespace

LineFit fit_line(std::span<const double> x, std::span<const double> y) {
  const double x_mean = mean_of(x), y_mean = mean_of(y);
  double sxx = 0.0, sxy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxx += (x[i] - x_mean) * (x[i] - x_mean);
    sxy += (x[i] - x_mean) * (y[i] - y_mean);
  }
  LineFit fit;
  fit.slope = sxy / sxx;
  fit.intercept = y_mean - fit.slope * x_mean;
  double weighted = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double residual = y[i] - (fit.intercept + fit.slope * x[i]);
    weighted += (x[i] - x_mean) * (x[i] - x_mean) * residual * residual;
  }
  fit.slope_sd = std::sqrt(weighted) / sxx;
  return fit;
}

LineFit fit_line_weighted(std::span<const double> x, std::span<const double> y,
                          std::span<const double> sd) {
  const Solution solution = solve(design_of(x, 0.0, 2), vector_of(y), weights_of(sd));
  LineFit fit;
  fit.intercept = solution.c(0);
  fit.slope = solution.c(1);
  const double freedom = static_cast<double>(x.size()) - 2.0;
  double inflation = 1.0;
  if (freedom > 0) {
    fit.chi2_nu = solution.weighted_squares / freedom;
    inflation = std::max(1.0, *fit.chi2_nu);
  }
  fit.slope_sd = std::sqrt(solution.inverse_normal(1, 1) * inflation);
  return fit;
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
  return parabola(x, y, Eigen::VectorXd::Ones(static_cast<Eigen::Index>(x.size())), false);
}

ParabolaFit fit_parabola_weighted(std::span<const double> x, std::span<const double> y,
                                  std::span<const double> sd) {
  return parabola(x, y, weights_of(sd), true);
}

}  // namespace tkcell
