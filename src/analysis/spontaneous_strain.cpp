#include "analysis/spontaneous_strain.hpp"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "analysis/fit_models.hpp"
#include "analysis/least_squares.hpp"
#include "analysis/strain.hpp"
#include "crystal/unit_cell.hpp"

namespace tkcell {

namespace {

// e_V = A |x - xc|^(2 beta); parameters (A, xc, beta). The phase lies on one
// side of xc: `below` when its x are below xc.
class PowerLawModel final : public FitModel {
 public:
  PowerLawModel(bool below, double nearest) : below_(below), nearest_(nearest) {}
  std::vector<std::string> parameter_names() const override { return {"A", "xc", "beta"}; }
  double value(double x, const Eigen::VectorXd& p) const override {
    const double u = distance(x, p);
    return u > 0.0 ? p(0) * std::pow(u, 2.0 * p(2)) : 0.0;
  }
  Eigen::VectorXd gradient(double x, const Eigen::VectorXd& p) const override {
    const double u = distance(x, p);
    if (!(u > 0.0)) return Eigen::Vector3d::Zero();
    const double power = std::pow(u, 2.0 * p(2));
    // du/dxc: +1 below xc, -1 above.
    const double du = below_ ? 1.0 : -1.0;
    return Eigen::Vector3d(power, p(0) * 2.0 * p(2) * power / u * du,
                           p(0) * power * 2.0 * std::log(u));
  }
  double slope(double x, const Eigen::VectorXd& p) const override {
    const double u = distance(x, p);
    if (!(u > 0.0)) return 0.0;
    return p(0) * 2.0 * p(2) * std::pow(u, 2.0 * p(2)) / u * (below_ ? -1.0 : 1.0);
  }
  bool admissible(const Eigen::VectorXd& p) const override {
    return (below_ ? p(1) > nearest_ : p(1) < nearest_) && p(2) > 0.0;
  }

 private:
  double distance(double x, const Eigen::VectorXd& p) const { return below_ ? p(1) - x : x - p(1); }
  bool below_;
  double nearest_;  // the phase's entry nearest the transition
};

struct Baseline {
  std::array<LeastSquaresFit, 6> lines;
  double centre = 0.0;
  std::array<double, 6> at(double x) const {
    std::array<double, 6> cell{};
    for (std::size_t j = 0; j < 6; ++j) {
      cell[j] = lines[j].parameters(0) + lines[j].parameters(1) * (x - centre);
    }
    return cell;
  }
  std::array<double, 6> sd_at(double x) const {
    std::array<double, 6> sd{};
    for (std::size_t j = 0; j < 6; ++j) sd[j] = lines[j].sd_along(Eigen::Vector2d(1.0, x - centre));
    return sd;
  }
};

std::optional<Baseline> baseline_of(std::span<const PhaseEntry> reference) {
  Baseline baseline;
  std::vector<double> x;
  for (const PhaseEntry& entry : reference) x.push_back(entry.x);
  for (const double v : x) baseline.centre += v / static_cast<double>(x.size());
  const PolynomialModel line(1, baseline.centre);
  for (std::size_t j = 0; j < 6; ++j) {
    std::vector<double> y;
    for (const PhaseEntry& entry : reference) y.push_back(entry.cell[j]);
    const auto fitted = fit_least_squares(line, {x, y, {}, {}}, Eigen::Vector2d(y.front(), 0.0));
    const auto* fit = std::get_if<LeastSquaresFit>(&fitted);
    if (fit == nullptr) return std::nullopt;
    baseline.lines[j] = *fit;
  }
  return baseline;
}

// e_V, then e_1 <= e_2 <= e_3, of `cell` against `reference`.
std::array<double, 4> strains_of(const std::array<double, 6>& cell,
                                 const std::array<double, 6>& reference) {
  const Eigen::Matrix3d e =
      strain(cell_matrix(cell), cell_matrix(reference), StrainKind::lagrangian);
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(e, Eigen::EigenvaluesOnly);
  const Eigen::Vector3d values = solver.eigenvalues();  // ascending
  return {cell_volume(cell) / cell_volume(reference) - 1.0, values(0), values(1), values(2)};
}

}  // namespace

std::optional<SpontaneousStrain> spontaneous_strain(std::span<const PhaseEntry> low,
                                                    std::span<const PhaseEntry> reference,
                                                    double transition_side) {
  const auto [first, last] =
      std::minmax_element(reference.begin(), reference.end(),
                          [](const PhaseEntry& l, const PhaseEntry& r) { return l.x < r.x; });
  if (reference.size() < 3 || low.empty() || !(first->x < last->x)) return std::nullopt;
  const std::optional<Baseline> baseline = baseline_of(reference);
  if (!baseline) return std::nullopt;
  SpontaneousStrain result;
  for (const PhaseEntry& entry : low) {
    const std::array<double, 6> at = baseline->at(entry.x);
    const std::array<double, 6> sd_at = baseline->sd_at(entry.x);
    const std::array<double, 4> e = strains_of(entry.cell, at);
    SpontaneousRow row{entry.x, e[0], {e[1], e[2], e[3]}, {}, {}};
    // Central differences in each of the twelve parameters.
    std::array<double, 4> variance{};
    bool every_sd = entry.sd.has_value();
    for (std::size_t j = 0; j < 12; ++j) {
      const bool own = j < 6;
      const double sd = own ? (entry.sd ? (*entry.sd)[j] : 0.0) : sd_at[j - 6];
      if (!(sd > 0.0)) continue;
      const double h = 1e-6 * std::max(1.0, std::abs(own ? entry.cell[j] : at[j - 6]));
      std::array<double, 6> up_cell = entry.cell, down_cell = entry.cell, up_ref = at,
                            down_ref = at;
      (own ? up_cell[j] : up_ref[j - 6]) += h;
      (own ? down_cell[j] : down_ref[j - 6]) -= h;
      const std::array<double, 4> up = strains_of(up_cell, up_ref);
      const std::array<double, 4> down = strains_of(down_cell, down_ref);
      for (std::size_t k = 0; k < 4; ++k) {
        const double derivative = (up[k] - down[k]) / (2.0 * h);
        variance[k] += derivative * derivative * sd * sd;
      }
    }
    if (every_sd) {
      row.sd_e_v = std::sqrt(variance[0]);
      for (std::size_t k = 0; k < 3; ++k) row.sd_e[k] = std::sqrt(variance[k + 1]);
    }
    result.rows.push_back(row);
  }
  std::sort(result.rows.begin(), result.rows.end(),
            [](const SpontaneousRow& l, const SpontaneousRow& r) { return l.x < r.x; });
  // e_V = A |x - xc|^(2 beta), xc beyond the phase's entry nearest the
  // transition, started at the middle of the gap and at a few betas.
  if (result.rows.size() < 4) {
    result.power_law = std::string("needs four entries of the low-symmetry phase");
    return result;
  }
  const bool below = transition_side > result.rows.back().x;
  const double nearest = below ? result.rows.back().x : result.rows.front().x;
  const PowerLawModel model(below, nearest);
  std::vector<double> x, y;
  for (const SpontaneousRow& row : result.rows) {
    x.push_back(row.x);
    y.push_back(row.e_v);
  }
  const double range = result.rows.back().x - result.rows.front().x;
  std::optional<LeastSquaresFit> best;
  for (const double gap : {0.5, 0.1, 0.9}) {
    for (const double beta : {0.125, 0.25, 0.5}) {
      const double xc = nearest + gap * (transition_side - nearest);
      const double far = std::abs(below ? xc - x.front() : x.back() - xc);
      const double a =
          y[below ? 0 : y.size() - 1] / std::pow(std::max(far, 1e-9 * range), 2 * beta);
      const auto fitted = fit_least_squares(model, {x, y, {}, {}}, Eigen::Vector3d(a, xc, beta));
      if (const auto* fit = std::get_if<LeastSquaresFit>(&fitted)) {
        if (!best || fit->residuals.squaredNorm() < best->residuals.squaredNorm()) best = *fit;
      }
    }
  }
  if (!best) {
    result.power_law = std::string("did not converge with xc beyond the phase's entries");
    return result;
  }
  const Eigen::VectorXd& p = best->parameters;
  result.power_law =
      PowerLawFit{p(0),
                  best->sd(0),
                  p(1),
                  best->sd(1),
                  p(2),
                  best->sd(2),
                  std::sqrt(best->residuals.squaredNorm() / static_cast<double>(x.size())),
                  best->covariance.topLeftCorner<3, 3>()};
  return result;
}

double PowerLawFit::value(double x) const {
  const double u = std::abs(x - xc);
  return u > 0.0 ? a * std::pow(u, 2.0 * beta) : 0.0;
}

double PowerLawFit::sd_at(double x) const {
  const double u = std::abs(x - xc);
  if (!(u > 0.0)) return 0.0;
  const double power = std::pow(u, 2.0 * beta);
  // d|x - xc|/dxc = -sign(x - xc).
  const Eigen::Vector3d gradient(power, -a * 2.0 * beta * power / u * (x > xc ? 1.0 : -1.0),
                                 a * power * 2.0 * std::log(u));
  return std::sqrt(std::max(0.0, gradient.dot(covariance * gradient)));
}

}  // namespace tkcell
