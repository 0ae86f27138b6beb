// Chebyshev polynomials of the charge: a known polynomial is fitted exactly
// with its derivative, the basis is the textbook one, the degree AICc
// chooses is the degree a noisy series was built from (and the one an
// independent fit of every degree in the test prefers), and a degree the
// points cannot carry is refused.
#include "analysis/chebyshev_fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/polynomial_reference.hpp"

namespace tkcell {
namespace {

std::vector<double> charges(int count, double step = 17.3) {
  std::vector<double> q;
  for (int i = 0; i < count; ++i) q.push_back(step * i);
  return q;
}

// y = sum p_j x^j and its derivative, in closed form.
double power_series(const std::vector<double>& p, double x) {
  double y = 0.0;
  for (std::size_t j = p.size(); j-- > 0;) y = y * x + p[j];
  return y;
}
double power_series_slope(const std::vector<double>& p, double x) {
  double y = 0.0;
  for (std::size_t j = p.size(); j-- > 1;) y = y * x + static_cast<double>(j) * p[j];
  return y;
}

TEST(Chebyshev, TheBasisIsTheTextbooksOnTheMappedRange) {
  // On [0, 200], x = 150 is u = 0.5: T_3 = 4u^3 - 3u = -1, T_4 = 8u^4 - 8u^2 + 1
  // = -0.5, T_3' = 12u^2 - 3 = 0, T_4' = 32u^3 - 16u = -4, times du/dx = 0.01.
  const ChebyshevModel model(4, 0.0, 200.0);
  const Eigen::VectorXd t = model.basis(150.0);
  const Eigen::VectorXd d = model.derivative_basis(150.0);
  const double expected_t[] = {1.0, 0.5, -0.5, -1.0, -0.5};
  const double expected_d[] = {0.0, 0.01, 0.02, 0.0, -0.04};
  for (int j = 0; j <= 4; ++j) {
    EXPECT_NEAR(t(j), expected_t[j], 1e-15) << j;
    EXPECT_NEAR(d(j), expected_d[j], 1e-15) << j;
  }
}

TEST(Chebyshev, AKnownPolynomialIsFittedExactlyWithItsDerivative) {
  // A cubic of a cell edge against charge, as a length in A.
  const std::vector<double> p{14.19, 1.1e-3, 4e-6, -3e-8};
  const std::vector<double> q = charges(14);
  std::vector<double> y;
  for (const double x : q) y.push_back(power_series(p, x));
  for (const std::optional<int> degree :
       {std::optional<int>(3), std::optional<int>(5), std::optional<int>()}) {
    const auto fitted = fit_chebyshev(q, y, {}, {}, {false, degree});
    ASSERT_TRUE(std::holds_alternative<ChebyshevFit>(fitted)) << std::get<std::string>(fitted);
    const ChebyshevFit& fit = std::get<ChebyshevFit>(fitted);
    // Without a degree the criterion stops at the cubic: higher degrees
    // only lower the rounding.
    EXPECT_EQ(fit.degree, degree.value_or(3));
    for (const double x : {0.0, 40.0, 111.1, 224.9}) {
      EXPECT_NEAR(fit.value(x), power_series(p, x), 1e-12 * 14.2) << x;
      EXPECT_NEAR(fit.derivative(x), power_series_slope(p, x), 1e-12) << x;
    }
    EXPECT_LT(fit.rms, 1e-12);
  }
}

TEST(Chebyshev, TheCriterionChoosesTheDegreeTheSeriesWasBuiltFrom) {
  // A strain against charge (per cent-sized terms over 0 to 242 mAh/g) with
  // Gaussian noise of 2e-5, about the scatter of a good powder series.
  const struct {
    int degree;
    std::vector<double> p;
  } cases[] = {
      {1, {0.0, -1.2e-4}},
      {2, {0.0, -1.2e-4, 4e-7}},
      {3, {0.0, 1.0e-4, 3e-7, -3e-9}},
      {4, {0.0, 1.0e-4, 3e-6, -3.5e-8, 9e-11}},
  };
  std::mt19937 generator(20190402);
  std::normal_distribution<double> noise(0.0, 2e-5);
  for (const auto& c : cases) {
    const std::vector<double> q = charges(40, 6.2);
    std::vector<double> y;
    for (const double x : q) y.push_back(power_series(c.p, x) + noise(generator));
    const auto fitted = fit_chebyshev(q, y, {}, {}, {});
    ASSERT_TRUE(std::holds_alternative<ChebyshevFit>(fitted));
    const ChebyshevFit& fit = std::get<ChebyshevFit>(fitted);
    EXPECT_EQ(fit.degree, c.degree);
    // The independent fits of every degree prefer the same one, with the
    // same criterion value and derivative.
    const testing::ReferencePolynomial reference = testing::reference_by_aicc(q, y);
    EXPECT_EQ(fit.degree, reference.degree);
    ASSERT_TRUE(fit.aicc && reference.aicc);
    EXPECT_NEAR(*fit.aicc, static_cast<double>(*reference.aicc), 1e-8 * std::fabs(*fit.aicc));
    const double median = q[19];
    const auto [slope, sd] = reference.derivative_at(median, false, 1.0L);
    EXPECT_NEAR(fit.derivative(median), slope, 1e-9 * std::fabs(slope));
    EXPECT_NEAR(fit.sd_along(fit.derivative_gradient(median)), sd, 1e-7 * sd);
  }
}

// Weighted by 1/sd^2, the criterion is the weighted residual sum's: a noisy
// quadratic with sds varying threefold gives the degree, AICc and derivative
// of the weighted reference fits; and an exact cubic whose sds are far below
// its rounding stays a cubic (an unweighted residual sum against the
// floor of the weighted one would make every degree tie with the line).
TEST(Chebyshev, WeightedFitsJudgeTheWeightedResidualSum) {
  const std::vector<double> q = charges(40, 6.2);
  const std::vector<double> p{0.0, -1.2e-4, 4e-7};
  std::mt19937 generator(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> y, sd;
  for (std::size_t i = 0; i < q.size(); ++i) {
    sd.push_back(1e-5 * (1.0 + static_cast<double>(i % 3)));
    y.push_back(power_series(p, q[i]) + sd.back() * noise(generator));
  }
  const auto fitted = fit_chebyshev(q, y, sd, {}, {true, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<ChebyshevFit>(fitted));
  const ChebyshevFit& fit = std::get<ChebyshevFit>(fitted);
  const testing::ReferencePolynomial reference = testing::reference_by_aicc(q, y, sd);
  EXPECT_EQ(fit.degree, 2);
  EXPECT_EQ(fit.degree, reference.degree);
  ASSERT_TRUE(fit.aicc && reference.aicc);
  EXPECT_NEAR(*fit.aicc, static_cast<double>(*reference.aicc), 1e-8 * std::fabs(*fit.aicc));
  const auto [slope, slope_sd] = reference.derivative_at(q[19], false, 1.0L);
  EXPECT_NEAR(fit.derivative(q[19]), slope, 1e-9 * std::fabs(slope));
  EXPECT_NEAR(fit.sd_along(fit.derivative_gradient(q[19])), slope_sd, 1e-7 * slope_sd);

  const std::vector<double> cubic{14.19, 1.1e-3, 4e-6, -3e-8};
  const std::vector<double> x = charges(14);
  std::vector<double> exact, tiny;
  for (std::size_t i = 0; i < x.size(); ++i) {
    exact.push_back(power_series(cubic, x[i]));
    tiny.push_back(1e-9 * (1.0 + static_cast<double>(i % 3)));
  }
  const auto chosen = fit_chebyshev(x, exact, tiny, {}, {true, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<ChebyshevFit>(chosen));
  EXPECT_EQ(std::get<ChebyshevFit>(chosen).degree, 3);
}

TEST(Chebyshev, ADegreeThePointsCannotCarryIsRefused) {
  const std::vector<double> q{0.0, 10.0, 10.0, 20.0, 30.0};
  const std::vector<double> y{1.0, 1.1, 1.1, 1.3, 1.2};
  const auto refused = [&](int degree) {
    const auto fitted = fit_chebyshev(q, y, {}, {}, {false, degree});
    return std::holds_alternative<std::string>(fitted);
  };
  EXPECT_FALSE(refused(2));  // three coefficients, four levels, five entries
  EXPECT_TRUE(refused(4));   // five coefficients, four distinct charges
  EXPECT_FALSE(refused(3));  // four coefficients, and the repeat leaves one residual
  // Four entries at four levels: a cubic leaves nothing to judge it by.
  const std::vector<double> four{0.0, 10.0, 20.0, 30.0};
  EXPECT_TRUE(std::holds_alternative<std::string>(
      fit_chebyshev(four, std::vector<double>(y.begin(), y.begin() + 4), {}, {}, {false, 3})));
  // Four levels: the criterion tries degrees up to 3 and never refuses.
  const auto chosen = fit_chebyshev(q, y, {}, {}, {});
  ASSERT_TRUE(std::holds_alternative<ChebyshevFit>(chosen));
  EXPECT_LE(std::get<ChebyshevFit>(chosen).degree, 2);
}

}  // namespace
}  // namespace tkcell
