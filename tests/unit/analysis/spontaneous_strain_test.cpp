// Spontaneous strain of a made-up cubic crystal whose high-temperature
// phase expands along a line and whose low-temperature phase carries a
// volume strain e_V = A (xc - T)^(2 beta) on top of it: the strains
// against the extrapolated line, by hand (an isotropic strain of volume
// 1 + e_V has principal Lagrangian strains ((1 + e_V)^(2/3) - 1) / 2), and
// A, xc and beta recovered.
#include "analysis/spontaneous_strain.hpp"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <vector>

namespace tkcell {
namespace {

constexpr double a_law = 0.004, xc_law = 850.0, beta_law = 0.25;

double line(double t) {
  return 5.0 + 1e-5 * t;
}

TEST(SpontaneousStrain, RecoversTheStrainAndItsPowerLaw) {
  std::vector<PhaseEntry> low, high;
  for (double t = 100; t <= 840; t += 20) {
    const double e = a_law * std::pow(xc_law - t, 2 * beta_law);
    const double a = line(t) * std::cbrt(1.0 + e);
    low.push_back({t, {a, a, a, 90, 90, 90}, std::array<double, 6>{1e-5, 1e-5, 1e-5, 0, 0, 0}});
  }
  for (double t = 860; t <= 1000; t += 10) {
    high.push_back({t, {line(t), line(t), line(t), 90, 90, 90}, std::nullopt});
  }
  const auto found = spontaneous_strain(low, high, 860.0);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->rows.size(), low.size());
  for (const SpontaneousRow& row : found->rows) {
    const double e = a_law * std::pow(xc_law - row.x, 2 * beta_law);
    EXPECT_NEAR(row.e_v, e, 1e-9) << row.x;
    for (const double principal : row.e) {
      EXPECT_NEAR(principal, (std::pow(1.0 + e, 2.0 / 3.0) - 1.0) / 2.0, 1e-9);
    }
    // An edge's sd of 1e-5 of 5 A: a volume strain's of about sqrt(3) 2e-6.
    ASSERT_TRUE(row.sd_e_v);
    EXPECT_NEAR(*row.sd_e_v, std::sqrt(3.0) * 1e-5 / line(row.x) * (1 + e), 2e-7);
  }
  const auto* law = std::get_if<PowerLawFit>(&found->power_law);
  ASSERT_NE(law, nullptr) << std::get<std::string>(found->power_law);
  EXPECT_NEAR(law->a, a_law, 1e-6);
  EXPECT_NEAR(law->xc, xc_law, 1e-4);
  EXPECT_NEAR(law->beta, beta_law, 1e-6);
}

// The power law's sds from a scattered e_V: s^2 (J^T J)^-1, s^2 = RSS /
// (n - 3), with J the law's derivatives in (A, xc, beta) by central
// differences here at the fitted parameters.
TEST(SpontaneousStrain, ThePowerLawsSdsAreThoseOfItsLeastSquares) {
  std::vector<PhaseEntry> low, high;
  int i = 0;
  for (double t = 100; t <= 840; t += 20, ++i) {
    const double e = a_law * std::pow(xc_law - t, 2 * beta_law) + 2e-4 * ((i * 7) % 5 - 2) / 2.0;
    const double a = line(t) * std::cbrt(1.0 + e);
    low.push_back({t, {a, a, a, 90, 90, 90}, std::nullopt});
  }
  for (double t = 860; t <= 1000; t += 10) {
    high.push_back({t, {line(t), line(t), line(t), 90, 90, 90}, std::nullopt});
  }
  const auto found = spontaneous_strain(low, high, 860.0);
  ASSERT_TRUE(found);
  const auto* law = std::get_if<PowerLawFit>(&found->power_law);
  ASSERT_NE(law, nullptr) << std::get<std::string>(found->power_law);
  const auto n = static_cast<Eigen::Index>(found->rows.size());
  const auto at = [](double x, const Eigen::Vector3d& p) {
    return p(0) * std::pow(p(1) - x, 2.0 * p(2));
  };
  const Eigen::Vector3d p(law->a, law->xc, law->beta);
  Eigen::MatrixXd j(n, 3);
  double rss = 0.0;
  for (Eigen::Index r = 0; r < n; ++r) {
    const SpontaneousRow& row = found->rows[static_cast<std::size_t>(r)];
    rss += std::pow(row.e_v - at(row.x, p), 2);
    for (Eigen::Index k = 0; k < 3; ++k) {
      const double h = 1e-6 * std::abs(p(k));
      Eigen::Vector3d up = p, down = p;
      up(k) += h;
      down(k) -= h;
      j(r, k) = (at(row.x, up) - at(row.x, down)) / (2.0 * h);
    }
  }
  const Eigen::Matrix3d covariance =
      rss / static_cast<double>(n - 3) * (j.transpose() * j).inverse();
  EXPECT_NEAR(law->sd_a, std::sqrt(covariance(0, 0)), 1e-5 * law->sd_a);
  EXPECT_NEAR(law->sd_xc, std::sqrt(covariance(1, 1)), 1e-5 * law->sd_xc);
  EXPECT_NEAR(law->sd_beta, std::sqrt(covariance(2, 2)), 1e-5 * law->sd_beta);
}

// An orthorhombic strain of distinct principal strains against an exact
// line: e_ii = ((x / x0)^2 - 1) / 2 of each edge, with sd x sd_x / x0^2,
// ascending; e_V's sd sums (V / V0 sd_x / x)^2 over the edges.
TEST(SpontaneousStrain, ThePrincipalStrainsSdsAreTheEdgesByHand) {
  const std::array<double, 3> strain{0.001, 0.003, 0.006}, sd{1e-5, 2e-5, 3e-5};
  const auto reference = [](double t) {
    return std::array<double, 3>{5.0 + 1e-5 * t, 6.0 + 1e-5 * t, 7.0 + 1e-5 * t};
  };
  std::vector<PhaseEntry> low, high;
  for (double t = 100; t <= 400; t += 100) {
    const auto x0 = reference(t);
    low.push_back(
        {t,
         {x0[0] * (1 + strain[0]), x0[1] * (1 + strain[1]), x0[2] * (1 + strain[2]), 90, 90, 90},
         std::array<double, 6>{sd[0], sd[1], sd[2], 0, 0, 0}});
  }
  for (double t = 500; t <= 800; t += 100) {
    const auto x0 = reference(t);
    high.push_back({t, {x0[0], x0[1], x0[2], 90, 90, 90}, std::nullopt});
  }
  const auto found = spontaneous_strain(low, high, 500.0);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->rows.size(), low.size());
  for (const SpontaneousRow& row : found->rows) {
    const auto x0 = reference(row.x);
    double ratio = 1.0, variance_v = 0.0;
    for (std::size_t k = 0; k < 3; ++k) ratio *= 1 + strain[k];
    ASSERT_TRUE(row.sd_e_v);
    for (std::size_t k = 0; k < 3; ++k) {
      const double x = x0[k] * (1 + strain[k]);
      EXPECT_NEAR(row.e[k], (std::pow(1 + strain[k], 2) - 1) / 2, 1e-12) << k;
      ASSERT_TRUE(row.sd_e[k]) << k;
      EXPECT_NEAR(*row.sd_e[k], x * sd[k] / (x0[k] * x0[k]), 1e-6 * *row.sd_e[k]) << k;
      variance_v += std::pow(ratio * sd[k] / x, 2);
    }
    EXPECT_NEAR(row.e_v, ratio - 1, 1e-12);
    EXPECT_NEAR(*row.sd_e_v, std::sqrt(variance_v), 1e-6 * *row.sd_e_v);
  }
}

// A scattered reference phase: each edge's line by ordinary least squares
// here (x0 = c0 + c1 (T - mean T), sd^2 = s^2 (1/n + (T - mean T)^2 / Sxx),
// s^2 = RSS / (n - 2)); e_ii = ((x / x0)^2 - 1) / 2 takes both sds, its
// derivative in x0 being -x^2 / x0^3. The low phase lies far from the
// reference's mean temperature, where the line's sd grows.
TEST(SpontaneousStrain, TheReferenceLinesSdEntersThePrincipalStrainsSds) {
  const std::array<double, 3> strain{0.001, 0.003, 0.006}, sd{1e-5, 2e-5, 3e-5};
  const std::array<double, 4> scatter{1e-4, -1e-4, -1e-4, 1e-4};
  const auto edges = [](double t) {
    return std::array<double, 3>{5.0 + 1e-5 * t, 6.0 + 1e-5 * t, 7.0 + 1e-5 * t};
  };
  std::vector<PhaseEntry> low, high;
  for (double t = 100; t <= 400; t += 100) {
    const auto x0 = edges(t);
    low.push_back(
        {t,
         {x0[0] * (1 + strain[0]), x0[1] * (1 + strain[1]), x0[2] * (1 + strain[2]), 90, 90, 90},
         std::array<double, 6>{sd[0], sd[1], sd[2], 0, 0, 0}});
  }
  std::vector<double> t_ref;
  std::array<std::vector<double>, 3> y_ref;
  for (std::size_t i = 0; i < 4; ++i) {
    const double t = 500.0 + 100.0 * static_cast<double>(i);
    const auto x0 = edges(t);
    t_ref.push_back(t);
    for (std::size_t k = 0; k < 3; ++k) y_ref[k].push_back(x0[k] + scatter[i] * (1.0 + k));
    high.push_back({t, {y_ref[0][i], y_ref[1][i], y_ref[2][i], 90, 90, 90}, std::nullopt});
  }
  const double mean_t = (500.0 + 600.0 + 700.0 + 800.0) / 4.0;
  double sxx = 0.0;
  for (const double t : t_ref) sxx += (t - mean_t) * (t - mean_t);
  const auto found = spontaneous_strain(low, high, 500.0);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->rows.size(), low.size());
  for (std::size_t r = 0; r < found->rows.size(); ++r) {
    const SpontaneousRow& row = found->rows[r];
    const PhaseEntry& entry = low[r];
    for (std::size_t k = 0; k < 3; ++k) {
      double mean_y = 0.0, sxy = 0.0;
      for (const double y : y_ref[k]) mean_y += y / 4.0;
      for (std::size_t i = 0; i < 4; ++i) sxy += (t_ref[i] - mean_t) * (y_ref[k][i] - mean_y);
      const double slope = sxy / sxx;
      double rss = 0.0;
      for (std::size_t i = 0; i < 4; ++i)
        rss += std::pow(y_ref[k][i] - mean_y - slope * (t_ref[i] - mean_t), 2);
      const double x0 = mean_y + slope * (row.x - mean_t);
      const double sd_x0 =
          std::sqrt(rss / 2.0 * (0.25 + (row.x - mean_t) * (row.x - mean_t) / sxx));
      const double x = entry.cell[k];
      EXPECT_NEAR(row.e[k], ((x / x0) * (x / x0) - 1) / 2, 1e-12) << k;
      const double expected = std::hypot(x * sd[k] / (x0 * x0), x * x / (x0 * x0 * x0) * sd_x0);
      ASSERT_TRUE(row.sd_e[k]);
      EXPECT_NEAR(*row.sd_e[k], expected, 1e-5 * expected) << row.x << " " << k;
    }
  }
}

TEST(SpontaneousStrain, NeedsAReferenceLine) {
  const std::vector<PhaseEntry> low{{1, {5, 5, 5, 90, 90, 90}, std::nullopt}};
  const std::vector<PhaseEntry> one{{2, {5, 5, 5, 90, 90, 90}, std::nullopt}};
  EXPECT_FALSE(spontaneous_strain(low, one, 2.0));
}

// The power law's band: sqrt(g^T C g) with g the law's gradient in (A, xc,
// beta) by central differences here, on both sides of xc.
TEST(SpontaneousStrain, ThePowerLawsBandIsTheDeltaMethodsSd) {
  PowerLawFit law;
  law.a = -0.004;
  law.xc = 846.0;
  law.beta = 0.16;
  law.covariance << 4e-8, 1e-6, -2e-7, 1e-6, 1.7, -3e-3, -2e-7, -3e-3, 2.5e-5;
  for (const double x : {300.0, 840.0, 860.0}) {
    const auto at = [x](double a, double xc, double beta) {
      return a * std::pow(std::abs(x - xc), 2.0 * beta);
    };
    const double h = 1e-6;
    const Eigen::Vector3d g(
        (at(law.a + h * 1e-3, law.xc, law.beta) - at(law.a - h * 1e-3, law.xc, law.beta)) /
            (2e-3 * h),
        (at(law.a, law.xc + h, law.beta) - at(law.a, law.xc - h, law.beta)) / (2.0 * h),
        (at(law.a, law.xc, law.beta + h) - at(law.a, law.xc, law.beta - h)) / (2.0 * h));
    const double sd = std::sqrt(g.dot(law.covariance * g));
    EXPECT_NEAR(law.value(x), at(law.a, law.xc, law.beta), 1e-15) << x;
    EXPECT_NEAR(law.sd_at(x), sd, 1e-6 * sd) << x;
  }
}

}  // namespace
}  // namespace tkcell
