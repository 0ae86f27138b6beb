// Least-squares lines and parabolas against temperature (or pressure),
// unweighted or weighted by the points' uncertainties, fitted by the
// least-squares core as polynomials in x minus a centre (the mean of x; the
// weighted mean for a weighted line), to y minus its mean.
#pragma once

#include <Eigen/Dense>
#include <optional>
#include <span>

namespace tkcell {

struct LineFit {
  double intercept = 0.0;
  double slope = 0.0;
  // Unweighted: the heteroscedasticity-consistent (HC0, White) standard
  // error, sqrt(sum (x_i - mean)^2 r_i^2) / sum (x_i - mean)^2 (PASCal's).
  // Weighted: sqrt([(X^T W X)^-1]_11) x max(1, sqrt(chi2_nu)) (EosFit's: the
  // error is inflated, never shrunk, by the fit's quality).
  double slope_sd = 0.0;
  // sum w r^2 / (N - 2) of a weighted fit; nothing for an unweighted one.
  std::optional<double> chi2_nu;
  // The covariance of (the line's value at `centre`, slope), the same
  // estimate as slope_sd (HC0, or weighted and inflated): what the line's
  // confidence band needs.
  double centre = 0.0;
  Eigen::Matrix2d covariance = Eigen::Matrix2d::Zero();

  // The line's sd at x by the delta method: sqrt(g^T C g), g = (1, x - centre).
  double sd_at(double x) const;
};

// Ordinary least squares y = intercept + slope x. Needs two distinct x.
LineFit fit_line(std::span<const double> x, std::span<const double> y);
// Weighted least squares, w = 1 / sigma^2, centred at the weighted mean of
// x. Without `sd_x`, sigma = sd, each above 0; with it (0 where x has none),
// the effective variance sigma^2 = sd^2 + (slope sd_x)^2, iterated, each
// sigma above 0. Needs two distinct x. A fit that cannot be made is NaN.
LineFit fit_line_weighted(std::span<const double> x, std::span<const double> y,
                          std::span<const double> sd, std::span<const double> sd_x = {});

// y = c0 + c1 (x - center) + c2 (x - center)^2, centred for a well-posed
// system, with the coefficients' covariance from the QR factor: s^2 (X^T
// X)^-1, s^2 = sum r^2 / (N - 3), unweighted; (X^T W X)^-1 x max(1,
// chi2_nu) weighted. Needs three
// distinct x (four for a covariance from the residuals).
struct ParabolaFit {
  double center = 0.0;
  Eigen::Vector3d c = Eigen::Vector3d::Zero();
  Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
  std::optional<double> chi2_nu;  // weighted fits only
  double rms = 0.0;               // sqrt(mean r^2), unweighted residuals

  double value(double x) const;
  double derivative(double x) const;
  // The gradients of value(x) and derivative(x) with respect to c.
  Eigen::Vector3d value_gradient(double x) const;
  Eigen::Vector3d derivative_gradient(double x) const;
  // sqrt(g^T covariance g): the delta method.
  double sd_along(const Eigen::Vector3d& gradient) const;
};
ParabolaFit fit_parabola(std::span<const double> x, std::span<const double> y);
ParabolaFit fit_parabola_weighted(std::span<const double> x, std::span<const double> y,
                                  std::span<const double> sd, std::span<const double> sd_x = {});

}  // namespace tkcell
