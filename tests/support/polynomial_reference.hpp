// An independent least-squares polynomial for the tests: monomials in
// u = (2x - low - high) / (high - low) (the same functions as a Chebyshev
// series of that degree), normal equations solved by Gauss-Jordan in long
// double, unweighted or weighted by 1/sd^2; the (weighted) residual sum,
// AICc, the derivative dy/dx and its sd by the delta method from s^2
// (X^T X)^-1, or (X^T W X)^-1 max(1, chi2_nu) weighted. Nothing of the
// program's.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tkcell::testing {

struct ReferencePolynomial {
  int degree = 0;
  long double low = 0, high = 0;
  std::vector<long double> c;                        // of u^0 ... u^degree
  std::vector<std::vector<long double>> covariance;  // s^2 (X^T X)^-1
  long double sum = 0;                               // of squared residuals
  std::optional<long double> aicc;

  long double u(long double x) const { return (2 * x - low - high) / (high - low); }
  std::vector<long double> basis(long double x) const {
    std::vector<long double> b(static_cast<std::size_t>(degree + 1), 1.0L);
    for (std::size_t j = 1; j < b.size(); ++j) b[j] = b[j - 1] * u(x);
    return b;
  }
  std::vector<long double> derivative_basis(long double x) const {
    std::vector<long double> d(static_cast<std::size_t>(degree + 1), 0.0L);
    long double power = 1.0L;
    for (std::size_t j = 1; j < d.size(); ++j) {
      d[j] = static_cast<long double>(j) * power * 2 / (high - low);
      power *= u(x);
    }
    return d;
  }
  static long double dot(const std::vector<long double>& a, const std::vector<long double>& b) {
    long double s = 0;
    for (std::size_t j = 0; j < a.size(); ++j) s += a[j] * b[j];
    return s;
  }
  long double value(long double x) const { return dot(basis(x), c); }
  long double derivative(long double x) const { return dot(derivative_basis(x), c); }
  long double sd_along(const std::vector<long double>& g) const {
    long double v = 0;
    for (std::size_t i = 0; i < g.size(); ++i)
      for (std::size_t j = 0; j < g.size(); ++j) v += g[i] * covariance[i][j] * g[j];
    return std::sqrt(std::max(v, 0.0L));
  }
  // dy/dx times `scale`, divided by y(x) where `relative`, and its sd.
  std::pair<double, double> derivative_at(long double x, bool relative, long double scale) const {
    const long double slope = derivative(x);
    std::vector<long double> g = derivative_basis(x);
    long double result = slope;
    if (relative) {
      const long double y = value(x);
      const std::vector<long double> b = basis(x);
      result = slope / y;
      for (std::size_t j = 0; j < g.size(); ++j) g[j] = (g[j] * y - slope * b[j]) / (y * y);
    }
    return {static_cast<double>(result * scale),
            static_cast<double>(sd_along(g) * std::fabs(scale))};
  }
};

inline ReferencePolynomial reference_polynomial(const std::vector<double>& x,
                                                const std::vector<double>& y, int degree,
                                                const std::vector<double>& sd = {}) {
  const auto weight = [&](std::size_t n) {
    return sd.empty() ? 1.0L : 1.0L / (static_cast<long double>(sd[n]) * sd[n]);
  };
  ReferencePolynomial fit;
  fit.degree = degree;
  const std::set<double> levels(x.begin(), x.end());
  fit.low = *levels.begin();
  fit.high = *levels.rbegin();
  const auto k = static_cast<std::size_t>(degree + 1);
  // [X^T X | X^T y | I], reduced to [I | c | (X^T X)^-1].
  std::vector<std::vector<long double>> m(k, std::vector<long double>(2 * k + 1, 0.0L));
  for (std::size_t n = 0; n < x.size(); ++n) {
    const std::vector<long double> b = fit.basis(x[n]);
    for (std::size_t i = 0; i < k; ++i) {
      for (std::size_t j = 0; j < k; ++j) m[i][j] += weight(n) * b[i] * b[j];
      m[i][k] += weight(n) * b[i] * y[n];
    }
  }
  for (std::size_t i = 0; i < k; ++i) m[i][k + 1 + i] = 1.0L;
  for (std::size_t col = 0; col < k; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < k; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    std::swap(m[col], m[pivot]);
    const long double p = m[col][col];
    for (long double& v : m[col]) v /= p;
    for (std::size_t r = 0; r < k; ++r) {
      if (r == col) continue;
      const long double f = m[r][col];
      for (std::size_t j = 0; j < 2 * k + 1; ++j) m[r][j] -= f * m[col][j];
    }
  }
  for (std::size_t i = 0; i < k; ++i) fit.c.push_back(m[i][k]);
  for (std::size_t n = 0; n < x.size(); ++n) {
    const long double r = y[n] - fit.value(x[n]);
    fit.sum += weight(n) * r * r;
  }
  const auto count = static_cast<long double>(x.size());
  const auto parameters = static_cast<long double>(k);
  long double s2 = count > parameters ? fit.sum / (count - parameters) : 0.0L;
  if (!sd.empty()) s2 = std::max(1.0L, s2);  // inflated, never shrunk
  fit.covariance.assign(k, std::vector<long double>(k, 0.0L));
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < k; ++j) fit.covariance[i][j] = s2 * m[i][k + 1 + j];
  if (count - parameters - 1 > 0) {
    fit.aicc = count * std::log(fit.sum / count) + 2 * parameters +
               2 * parameters * (parameters + 1) / (count - parameters - 1);
  }
  return fit;
}

// The degree from 1 to 5 (and below the distinct x) with the lowest AICc;
// 1 where none has one.
inline ReferencePolynomial reference_by_aicc(const std::vector<double>& x,
                                             const std::vector<double>& y,
                                             const std::vector<double>& sd = {}) {
  const std::set<double> levels(x.begin(), x.end());
  const int most = std::min(5, static_cast<int>(levels.size()) - 1);
  ReferencePolynomial best = reference_polynomial(x, y, 1, sd);
  for (int degree = 2; degree <= most; ++degree) {
    ReferencePolynomial candidate = reference_polynomial(x, y, degree, sd);
    if (candidate.aicc && (!best.aicc || *candidate.aicc < *best.aicc)) best = candidate;
  }
  return best;
}

}  // namespace tkcell::testing
