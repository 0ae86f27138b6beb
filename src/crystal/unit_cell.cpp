// V = abc sqrt(D), D = 1 - cos^2 alpha - cos^2 beta - cos^2 gamma
//                      + 2 cos alpha cos beta cos gamma.
#include "crystal/unit_cell.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace tkcell {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;

struct AngleTerms {
  double cos, sin;
};

// Right angles exactly: cos = 0 and sin = 1.
AngleTerms angle_terms(double degrees) {
  if (degrees == 90.0) return {0.0, 1.0};
  const double radians = degrees * radians_per_degree;
  return {std::cos(radians), std::sin(radians)};
}

struct CellTerms {
  AngleTerms alpha, beta, gamma;
  double d;  // the radicand D
};

CellTerms cell_terms(const CellParameters& p) {
  CellTerms terms{angle_terms(p[3]), angle_terms(p[4]), angle_terms(p[5]), 0.0};
  const double ca = terms.alpha.cos, cb = terms.beta.cos, cg = terms.gamma.cos;
  terms.d = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  return terms;
}

}  // namespace

std::optional<std::string> why_impossible(const CellParameters& p) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (!(p[i] >= shortest_length && p[i] <= longest_length)) {
      return "a length is not between 0.5 and 100000 A";
    }
  }
  for (std::size_t i = 3; i < 6; ++i) {
    if (!(p[i] >= smallest_angle && p[i] <= 180.0 - smallest_angle)) {
      return "an angle is not between 1 and 179 degrees";
    }
  }
  if (!(cell_terms(p).d > 0.0)) return "its angles cannot close";
  if (!(cell_volume(p) >= smallest_volume)) return "its volume is below 1 A^3";
  return std::nullopt;
}

bool cell_possible(const CellParameters& parameters) {
  return !why_impossible(parameters);
}

double cell_volume(const CellParameters& p) {
  return p[0] * p[1] * p[2] * std::sqrt(cell_terms(p).d);
}

double cell_volume_sd(const CellParameters& p, const CellParameters& sd) {
  const CellTerms terms = cell_terms(p);
  const AngleTerms &alpha = terms.alpha, &beta = terms.beta, &gamma = terms.gamma;
  const double abc = p[0] * p[1] * p[2];
  const double root = std::sqrt(terms.d);
  const double volume = abc * root;
  // dV/dalpha = abc sin alpha (cos alpha - cos beta cos gamma) / sqrt(D), and
  // the same for the other two angles.
  const double per_radian[3] = {
      abc * alpha.sin * (alpha.cos - beta.cos * gamma.cos) / root,
      abc * beta.sin * (beta.cos - alpha.cos * gamma.cos) / root,
      abc * gamma.sin * (gamma.cos - alpha.cos * beta.cos) / root,
  };
  double variance = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double edge_term = volume / p[i] * sd[i];
    const double angle_term = per_radian[i] * sd[3 + i] * radians_per_degree;
    variance += edge_term * edge_term + angle_term * angle_term;
  }
  return std::sqrt(variance);
}

MetricTensor metric_tensor(const CellParameters& p) {
  const CellTerms terms = cell_terms(p);
  const double a = p[0], b = p[1], c = p[2];
  const double ab = a * b * terms.gamma.cos, ac = a * c * terms.beta.cos,
               bc = b * c * terms.alpha.cos;
  return {{{a * a, ab, ac}, {ab, b * b, bc}, {ac, bc, c * c}}};
}

double metric_tensor_sd(const CellParameters& p, const CellParameters& sd) {
  const CellTerms terms = cell_terms(p);
  const double a = p[0], b = p[1], c = p[2];
  const double cos_alpha = terms.alpha.cos, sin_alpha = terms.alpha.sin;
  const double cos_beta = terms.beta.cos, sin_beta = terms.beta.sin;
  const double cos_gamma = terms.gamma.cos, sin_gamma = terms.gamma.sin;
  // ||dG/dp||^2 of each parameter: G = [a^2, ab cos(gamma), ac cos(beta);
  // ., b^2, bc cos(alpha); ., ., c^2], the off-diagonal terms counted twice.
  const std::array<double, 6> squared_norms{
      4 * a * a + 2 * b * b * cos_gamma * cos_gamma + 2 * c * c * cos_beta * cos_beta,
      4 * b * b + 2 * a * a * cos_gamma * cos_gamma + 2 * c * c * cos_alpha * cos_alpha,
      4 * c * c + 2 * a * a * cos_beta * cos_beta + 2 * b * b * cos_alpha * cos_alpha,
      2 * b * b * c * c * sin_alpha * sin_alpha,
      2 * a * a * c * c * sin_beta * sin_beta,
      2 * a * a * b * b * sin_gamma * sin_gamma};
  double variance = 0.0;
  for (std::size_t i = 0; i < 6; ++i) {
    const double s = i < 3 ? sd[i] : sd[i] * radians_per_degree;
    variance += squared_norms[i] * s * s;
  }
  return std::sqrt(variance);
}

Matrix3 cartesian_matrix(const CellParameters& p) {
  const CellTerms terms = cell_terms(p);
  const double ca = terms.alpha.cos, sa = terms.alpha.sin;
  const double cb = terms.beta.cos, sb = terms.beta.sin;
  const double cg = terms.gamma.cos;
  const double cos_gamma_star = (ca * cb - cg) / (sa * sb);
  const double sin_gamma_star = std::sqrt(1.0 - cos_gamma_star * cos_gamma_star);
  // Rows x, y, z; columns a, b, c.
  return {{{p[0] * sb * sin_gamma_star, 0.0, 0.0},
           {-p[0] * sb * cos_gamma_star, p[1] * sa, 0.0},
           {p[0] * cb, p[1] * ca, p[2]}}};
}

CellParameters parameters_of(const MetricTensor& g) {
  constexpr double degrees_per_radian = 180.0 / std::numbers::pi;
  CellParameters p{};
  for (std::size_t i = 0; i < 3; ++i) p[i] = std::sqrt(g[i][i]);
  p[3] = std::acos(g[1][2] / (p[1] * p[2])) * degrees_per_radian;
  p[4] = std::acos(g[0][2] / (p[0] * p[2])) * degrees_per_radian;
  p[5] = std::acos(g[0][1] / (p[0] * p[1])) * degrees_per_radian;
  return p;
}

UnitCell unit_cell(const CellParameters& parameters, const std::optional<CellParameters>& sd) {
  UnitCell cell;
  cell.parameters = parameters;
  cell.sd = sd;
  cell.impossible = why_impossible(parameters);
  cell.metric = metric_tensor(parameters);
  if (sd) cell.metric_sd = metric_tensor_sd(parameters, *sd);
  if (cell.impossible) {
    cell.volume = std::numeric_limits<double>::quiet_NaN();
    return cell;
  }
  cell.volume = cell_volume(parameters);
  if (sd) cell.volume_sd = cell_volume_sd(parameters, *sd);
  cell.cartesian = cartesian_matrix(parameters);
  return cell;
}

}  // namespace tkcell
