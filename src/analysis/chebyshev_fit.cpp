#include "analysis/chebyshev_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace tkcell {

namespace {

// A residual sum below this share of the data's own size is rounding: the
// criterion sees every such sum as this one, so that a higher degree cannot
// win by rounding alone (ties go to the lower degree).
constexpr double rounding_share = 1e-26;

// n ln(S/n) + 2k + 2k(k+1)/(n-k-1); nothing where n - k - 1 <= 0.
std::optional<double> aicc_of(double sum, std::size_t points, int parameters) {
  const double n = static_cast<double>(points);
  const double k = parameters;
  if (n - k - 1.0 <= 0.0) return std::nullopt;
  return n * std::log(sum / n) + 2.0 * k + 2.0 * k * (k + 1.0) / (n - k - 1.0);
}

double mean_of(std::span<const double> values) {
  double sum = 0.0;
  for (const double value : values) sum += value;
  return sum / static_cast<double>(values.size());
}

// One degree through the core, fitted to y minus its mean (T_0 = 1 takes it
// back) so that rounding is relative to how much y varies.
std::variant<ChebyshevFit, std::string> fit_degree(std::span<const double> x,
                                                   std::span<const double> y,
                                                   std::span<const double> sd_y,
                                                   std::span<const double> sd_x, bool weighted,
                                                   int degree, double low, double high) {
  const double offset = mean_of(y);
  std::vector<double> shifted;
  for (const double value : y) shifted.push_back(value - offset);
  const ChebyshevModel model(degree, low, high);
  FitSettings settings;
  settings.weighted = weighted;
  const auto fitted = fit_least_squares(model, {x, shifted, sd_y, sd_x},
                                        Eigen::VectorXd::Zero(degree + 1), settings);
  const auto* solution = std::get_if<LeastSquaresFit>(&fitted);
  if (solution == nullptr) {
    switch (std::get<FitFailure>(fitted)) {
      case FitFailure::bad_weights:
        return std::string("its weights cannot be used (an sd not above 0)");
      case FitFailure::not_determined:
        return "the points do not determine a polynomial of degree " + std::to_string(degree);
      case FitFailure::not_converged:
        break;
    }
    return "the polynomial of degree " + std::to_string(degree) + " did not converge";
  }
  ChebyshevFit fit;
  fit.degree = degree;
  fit.low = low;
  fit.high = high;
  fit.c = solution->parameters;
  fit.c(0) += offset;
  fit.covariance = solution->covariance;
  fit.chi2_nu = solution->chi2_nu;
  const auto n = static_cast<double>(x.size());
  fit.rms = std::sqrt(solution->residuals.squaredNorm() / n);
  double sum = solution->residuals.squaredNorm();
  double size = 0.0;
  for (const double value : shifted) size += value * value;
  if (weighted && solution->sigma.size() > 0) {
    sum = solution->residuals.cwiseQuotient(solution->sigma).squaredNorm();
    size = 0.0;
    for (std::size_t i = 0; i < shifted.size(); ++i) {
      const double scaled = shifted[i] / solution->sigma(static_cast<Eigen::Index>(i));
      size += scaled * scaled;
    }
  }
  // A series that is level gives size 0: its sum is rounding as well.
  const double floor = std::max(size, std::numeric_limits<double>::min()) * rounding_share;
  fit.aicc = aicc_of(std::max(sum, floor), x.size(), degree + 1);
  return fit;
}

}  // namespace

std::vector<std::string> ChebyshevModel::parameter_names() const {
  std::vector<std::string> names;
  for (int j = 0; j <= degree_; ++j) names.push_back("c" + std::to_string(j));
  return names;
}

Eigen::VectorXd ChebyshevModel::basis(double x) const {
  const double u = mapped(x);
  Eigen::VectorXd t(degree_ + 1);
  t(0) = 1.0;
  if (degree_ >= 1) t(1) = u;
  for (int j = 2; j <= degree_; ++j) t(j) = 2.0 * u * t(j - 1) - t(j - 2);
  return t;
}

// T_j'(u) = j U_{j-1}(u), U the polynomials of the second kind; du/dx =
// 2 / (high - low).
Eigen::VectorXd ChebyshevModel::derivative_basis(double x) const {
  const double u = mapped(x);
  Eigen::VectorXd d = Eigen::VectorXd::Zero(degree_ + 1);
  double before = 0.0, current = 1.0;  // U_{-1} = 0, U_0 = 1
  for (int j = 1; j <= degree_; ++j) {
    d(j) = j * current * 2.0 / (high_ - low_);
    const double next = 2.0 * u * current - before;
    before = current;
    current = next;
  }
  return d;
}

double ChebyshevModel::value(double x, const Eigen::VectorXd& c) const {
  return basis(x).dot(c);
}

Eigen::VectorXd ChebyshevModel::gradient(double x, const Eigen::VectorXd& /*c*/) const {
  return basis(x);
}

double ChebyshevModel::slope(double x, const Eigen::VectorXd& c) const {
  return derivative_basis(x).dot(c);
}

Eigen::VectorXd ChebyshevFit::value_gradient(double x) const {
  return ChebyshevModel(degree, low, high).basis(x);
}

Eigen::VectorXd ChebyshevFit::derivative_gradient(double x) const {
  return ChebyshevModel(degree, low, high).derivative_basis(x);
}

double ChebyshevFit::value(double x) const {
  return value_gradient(x).dot(c);
}

double ChebyshevFit::derivative(double x) const {
  return derivative_gradient(x).dot(c);
}

double ChebyshevFit::sd_along(const Eigen::VectorXd& gradient) const {
  return std::sqrt(std::max(0.0, gradient.dot(covariance * gradient)));
}

std::variant<ChebyshevFit, std::string> fit_chebyshev(std::span<const double> x,
                                                      std::span<const double> y,
                                                      std::span<const double> sd_y,
                                                      std::span<const double> sd_x,
                                                      const ChebyshevRequest& request) {
  const std::set<double> levels(x.begin(), x.end());
  if (levels.size() < 2) return std::string("it needs two or more distinct values of x");
  const double low = *levels.begin(), high = *levels.rbegin();
  if (request.degree) {
    const int degree = *request.degree;
    // One more entry than coefficients: the residuals give the uncertainty.
    if (static_cast<int>(levels.size()) <= degree || static_cast<int>(x.size()) <= degree + 1) {
      return "degree " + std::to_string(degree) + " needs " + std::to_string(degree + 1) +
             " distinct values and " + std::to_string(degree + 2) + " entries; there are " +
             std::to_string(levels.size()) + " and " + std::to_string(x.size());
    }
    return fit_degree(x, y, sd_y, sd_x, request.weighted, degree, low, high);
  }
  const int most = std::min(most_chebyshev_degree, static_cast<int>(levels.size()) - 1);
  std::variant<ChebyshevFit, std::string> best =
      fit_degree(x, y, sd_y, sd_x, request.weighted, 1, low, high);
  if (std::holds_alternative<std::string>(best)) return best;
  for (int degree = 2; degree <= most; ++degree) {
    auto candidate = fit_degree(x, y, sd_y, sd_x, request.weighted, degree, low, high);
    const auto* fit = std::get_if<ChebyshevFit>(&candidate);
    if (fit == nullptr || !fit->aicc) continue;
    const auto& chosen = std::get<ChebyshevFit>(best);
    if (!chosen.aicc || *fit->aicc < *chosen.aicc) best = std::move(candidate);
  }
  return best;
}

}  // namespace tkcell
