#include "analysis/expansion.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "analysis/cell_with_uncertainty.hpp"

namespace tkcell {

namespace {

constexpr double per_mega_kelvin = 1e6;

struct Eigensystem {
  Eigen::Vector3d values;   // ascending
  Eigen::Matrix3d vectors;  // unit columns
};

Eigensystem eigensystem(const Eigen::Matrix3d& strain_matrix) {
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(strain_matrix);
  return {solver.eigenvalues(), solver.eigenvectors()};
}

// The order of `found` that best matches the reference axes: of the six
// permutations, the one with the largest sum of |v_ref,i . v_p(i)|.
std::array<int, 3> best_match(const Eigen::Matrix3d& reference, const Eigen::Matrix3d& found) {
  std::array<int, 3> permutation{0, 1, 2};
  std::array<int, 3> best = permutation;
  double best_score = -1.0;
  do {
    double score = 0.0;
    for (int i = 0; i < 3; ++i) {
      score += std::fabs(reference.col(i).dot(found.col(permutation[static_cast<std::size_t>(i)])));
    }
    if (score > best_score) {
      best_score = score;
      best = permutation;
    }
  } while (std::next_permutation(permutation.begin(), permutation.end()));
  return best;
}

// Components of a unit direction below this are rounding noise of the
// eigenvectors (1e-17 where symmetry makes them zero): they are shown as 0.
constexpr double direction_noise = 1e-12;

// [u v w] of a Cartesian direction in the cell whose matrix has the given
// inverse: unit length, the largest component positive.
Eigen::Vector3d crystal_direction(const Eigen::Matrix3d& cell_inverse,
                                  const Eigen::Vector3d& direction) {
  Eigen::Vector3d uvw = cell_inverse * direction;
  uvw.normalize();
  Eigen::Index largest = 0;
  uvw.cwiseAbs().maxCoeff(&largest);
  if (uvw(largest) < 0.0) uvw = -uvw;
  for (Eigen::Index i = 0; i < 3; ++i) {
    if (std::fabs(uvw(i)) < direction_noise) uvw(i) = 0.0;  // never -0 either
  }
  return uvw;
}

// The slope of `values` against temperature per MK, divided by `reference`:
// 1 for a strain, the reference entry's value for a length or a volume.
Coefficient coefficient_of(std::span<const double> temperatures, std::span<const double> values,
                           double reference) {
  Coefficient coefficient;
  coefficient.fit = fit_line(temperatures, values);
  coefficient.alpha = coefficient.fit.slope / reference * per_mega_kelvin;
  coefficient.sd = coefficient.fit.slope_sd / reference * per_mega_kelvin;
  return coefficient;
}

// The entries in temperature order (stable: repeats keep their order).
void sort_by_temperature(std::span<const SeriesPoint> series, ExpansionResult& result) {
  result.order.resize(series.size());
  std::iota(result.order.begin(), result.order.end(), std::size_t{0});
  std::stable_sort(result.order.begin(), result.order.end(), [&](std::size_t l, std::size_t r) {
    return series[l].temperature < series[r].temperature;
  });
  for (const std::size_t index : result.order) {
    result.temperatures.push_back(series[index].temperature);
  }
}

// The principal strains of every entry against the reference, each axis
// tracked from the axes of the entry after the reference, with its
// coefficient and its [u v w] at every entry; in no particular order.
std::array<PrincipalAxis, 3> track_principal_axes(std::span<const SeriesPoint> series,
                                                  const ExpansionResult& result) {
  const std::size_t count = series.size();
  std::vector<Eigen::Matrix3d> cells, inverses;
  for (const std::size_t index : result.order) {
    cells.push_back(cell_matrix(series[index].cell));
    inverses.push_back(cells.back().inverse());
  }
  std::vector<Eigensystem> systems(count);
  systems[0] = {Eigen::Vector3d::Zero(), Eigen::Matrix3d::Identity()};
  for (std::size_t n = 1; n < count; ++n) {
    systems[n] = eigensystem(strain(cells[n], cells[0], result.kind));
  }
  const Eigen::Matrix3d reference_axes = systems[1].vectors;
  systems[0].vectors = reference_axes;
  std::array<PrincipalAxis, 3> tracked;
  for (std::size_t n = 0; n < count; ++n) {
    const std::array<int, 3> match = best_match(reference_axes, systems[n].vectors);
    for (std::size_t i = 0; i < 3; ++i) {
      tracked[i].strain.push_back(systems[n].values(match[i]));
      tracked[i].directions.push_back(
          crystal_direction(inverses[n], systems[n].vectors.col(match[i])));
    }
  }
  for (PrincipalAxis& axis : tracked) {
    axis.coefficient = coefficient_of(result.temperatures, axis.strain, 1.0);
  }
  return tracked;
}

// X1, X2, X3 by ascending alpha.
void name_by_alpha(std::array<PrincipalAxis, 3>& tracked, ExpansionResult& result) {
  std::array<std::size_t, 3> by_alpha{0, 1, 2};
  std::stable_sort(by_alpha.begin(), by_alpha.end(), [&](std::size_t l, std::size_t r) {
    return tracked[l].coefficient.alpha < tracked[r].coefficient.alpha;
  });
  for (std::size_t k = 0; k < 3; ++k) result.axes[k] = std::move(tracked[by_alpha[k]]);
}

// Where two principal strains at the median entry are equal, the strain
// fixes no direction within their plane: those axes lose their directions.
void mark_degenerate_axes(ExpansionResult& result) {
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t l = 0; l < 3; ++l) {
      if (k != l && std::fabs(result.axes[k].strain[result.median] -
                              result.axes[l].strain[result.median]) < degenerate_strain) {
        result.degenerate[k] = true;
      }
    }
  }
  for (std::size_t k = 0; k < 3; ++k) {
    if (!result.degenerate[k]) continue;
    for (auto& direction : result.axes[k].directions) direction.reset();
  }
}

// The lines through a, b, c and V, relative to the reference entry's values.
void fit_edges_and_volume(std::span<const SeriesPoint> series, ExpansionResult& result) {
  for (const std::size_t index : result.order) {
    for (std::size_t q = 0; q < 3; ++q) result.values[q].push_back(series[index].cell[q]);
    result.values[3].push_back(cell_volume(series[index].cell));
  }
  result.a = coefficient_of(result.temperatures, result.values[0], result.values[0][0]);
  result.b = coefficient_of(result.temperatures, result.values[1], result.values[1][0]);
  result.c = coefficient_of(result.temperatures, result.values[2], result.values[2][0]);
  result.volume = coefficient_of(result.temperatures, result.values[3], result.values[3][0]);
}

// alpha(T) of a, b, c and V at every entry, from a parabola through x(T).
std::array<std::vector<double>, 4> alpha_of_temperature(const ExpansionResult& result) {
  std::array<std::vector<double>, 4> alphas;
  for (std::size_t q = 0; q < 4; ++q) {
    const ParabolaFit parabola = fit_parabola(result.temperatures, result.values[q]);
    for (const double t : result.temperatures) {
      alphas[q].push_back(parabola.derivative(t) / parabola.value(t) * per_mega_kelvin);
    }
  }
  return alphas;
}

}  // namespace

std::variant<ExpansionResult, std::string> analyse_expansion(std::span<const SeriesPoint> series,
                                                             StrainKind kind) {
  if (series.size() < 3) {
    return "it needs at least three accepted entries, the series has " +
           std::to_string(series.size());
  }
  ExpansionResult result;
  result.kind = kind;
  sort_by_temperature(series, result);
  const std::set<double> distinct(result.temperatures.begin(), result.temperatures.end());
  if (distinct.size() < 2) return std::string("it needs at least two distinct temperatures");
  result.median = (series.size() + 1) / 2 - 1;

  std::array<PrincipalAxis, 3> tracked = track_principal_axes(series, result);
  name_by_alpha(tracked, result);
  mark_degenerate_axes(result);
  fit_edges_and_volume(series, result);
  if (distinct.size() >= 4) result.alpha_of_t = alpha_of_temperature(result);
  return result;
}

}  // namespace tkcell
