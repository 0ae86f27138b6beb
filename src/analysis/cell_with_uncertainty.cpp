// V = abc sqrt(D), D = 1 - cos^2 alpha - cos^2 beta - cos^2 gamma
//                      + 2 cos alpha cos beta cos gamma.
// Right angles use cos = 0 and sin = 1 exactly, so an orthogonal cell's
// volume is the plain product abc.
#include "analysis/cell_with_uncertainty.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace tkcell {

namespace {

struct AngleTerms {
  double cos, sin;
};

AngleTerms angle_terms(double degrees) {
  if (degrees == 90.0) return {0.0, 1.0};
  const double radians = degrees * (std::numbers::pi / 180.0);
  return {std::cos(radians), std::sin(radians)};
}

double metric_d(const AngleTerms& alpha, const AngleTerms& beta, const AngleTerms& gamma) {
  return 1.0 - alpha.cos * alpha.cos - beta.cos * beta.cos - gamma.cos * gamma.cos +
         2.0 * alpha.cos * beta.cos * gamma.cos;
}

}  // namespace

bool cell_possible(const std::array<double, 6>& cell) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(cell[i] >= shortest_length && cell[i] <= longest_length)) return false;
    if (!(cell[3 + i] >= smallest_angle && cell[3 + i] <= 180.0 - smallest_angle)) return false;
  }
  return metric_d(angle_terms(cell[3]), angle_terms(cell[4]), angle_terms(cell[5])) > 0.0 &&
         cell_volume(cell) >= smallest_volume;
}

double cell_volume(const std::array<double, 6>& cell) {
  const double d = metric_d(angle_terms(cell[3]), angle_terms(cell[4]), angle_terms(cell[5]));
  return cell[0] * cell[1] * cell[2] * std::sqrt(d);
}

double cell_volume_sd(const std::array<double, 6>& cell, const std::array<double, 6>& sd) {
  const AngleTerms alpha = angle_terms(cell[3]);
  const AngleTerms beta = angle_terms(cell[4]);
  const AngleTerms gamma = angle_terms(cell[5]);
  const double abc = cell[0] * cell[1] * cell[2];
  const double root = std::sqrt(metric_d(alpha, beta, gamma));
  const double volume = abc * root;
  // dV/dalpha = abc sin alpha (cos alpha - cos beta cos gamma) / sqrt(D), and
  // the same for the other two angles.
  const double per_radian[3] = {
      abc * alpha.sin * (alpha.cos - beta.cos * gamma.cos) / root,
      abc * beta.sin * (beta.cos - alpha.cos * gamma.cos) / root,
      abc * gamma.sin * (gamma.cos - alpha.cos * beta.cos) / root,
  };
  constexpr double radians_per_degree = std::numbers::pi / 180.0;
  double variance = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double edge_term = volume / cell[i] * sd[i];
    const double angle_term = per_radian[i] * sd[3 + i] * radians_per_degree;
    variance += edge_term * edge_term + angle_term * angle_term;
  }
  return std::sqrt(variance);
}

CellWithUncertainty cell_with_uncertainty(const std::array<double, 6>& cell,
                                          const std::optional<std::array<double, 6>>& sd) {
  CellWithUncertainty result{cell, sd, cell_possible(cell), cell_volume(cell), std::nullopt};
  if (!result.possible) {
    result.volume = std::numeric_limits<double>::quiet_NaN();
  } else if (sd) {
    result.volume_sd = cell_volume_sd(cell, *sd);
  }
  return result;
}

}  // namespace tkcell
