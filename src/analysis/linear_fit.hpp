// Least-squares lines and parabolas against temperature.
#pragma once

#include <span>

namespace tkcell {

struct LineFit {
  double intercept = 0.0;
  double slope = 0.0;
  // The heteroscedasticity-consistent (HC0, White) standard error of the
  // slope: sqrt(sum (x_i - mean)^2 r_i^2) / sum (x_i - mean)^2.
  double slope_sd = 0.0;
};

// Ordinary least squares y = intercept + slope x. Needs two distinct x.
LineFit fit_line(std::span<const double> x, std::span<const double> y);

// y = c0 + c1 (x - center) + c2 (x - center)^2, centred for a well-posed
// system. Needs three distinct x.
struct ParabolaFit {
  double center = 0.0;
  double c0 = 0.0, c1 = 0.0, c2 = 0.0;
  double value(double x) const;
  double derivative(double x) const;
};
ParabolaFit fit_parabola(std::span<const double> x, std::span<const double> y);

}  // namespace tkcell
