#include "analysis/linear_fit.hpp"

#include <Eigen/Dense>
#include <cmath>

namespace tkcell {

LineFit fit_line(std::span<const double> x, std::span<const double> y) {
  const auto n = static_cast<double>(x.size());
  double x_mean = 0.0, y_mean = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    x_mean += x[i];
    y_mean += y[i];
  }
  x_mean /= n;
  y_mean /= n;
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

double ParabolaFit::value(double x) const {
  const double u = x - center;
  return c0 + c1 * u + c2 * u * u;
}

double ParabolaFit::derivative(double x) const {
  return c1 + 2.0 * c2 * (x - center);
}

ParabolaFit fit_parabola(std::span<const double> x, std::span<const double> y) {
  ParabolaFit fit;
  for (const double value : x) fit.center += value;
  fit.center /= static_cast<double>(x.size());
  Eigen::MatrixXd design(x.size(), 3);
  Eigen::VectorXd values(y.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double u = x[i] - fit.center;
    design(static_cast<Eigen::Index>(i), 0) = 1.0;
    design(static_cast<Eigen::Index>(i), 1) = u;
    design(static_cast<Eigen::Index>(i), 2) = u * u;
    values(static_cast<Eigen::Index>(i)) = y[i];
  }
  const Eigen::Vector3d c = design.colPivHouseholderQr().solve(values);
  fit.c0 = c(0);
  fit.c1 = c(1);
  fit.c2 = c(2);
  return fit;
}

}  // namespace tkcell
