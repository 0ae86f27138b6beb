// The bands of the pressure pictures against references written here: the
// p(V) band of a third-order Birch-Murnaghan fit from its closed form
// (Birch 1947) differentiated numerically in V0, K0 and K', and the F-f
// line of bm3, F = K0 (1 + 3/2 (K' - 4) f), with its band from the same
// line evaluated at shifted K0 and K'. Each covariance has off-diagonal
// terms and a V0 row, so that a band that drops a correlation, or reads
// the wrong block, is off.
#include <gtest/gtest.h>

#include <cmath>

#include "report/eos_pictures.hpp"

namespace tkcell {
namespace {

// p(V) = 3/2 K0 (x^7 - x^5) (1 + 3/4 (K' - 4)(x^2 - 1)), x = (V0/V)^(1/3).
double bm3_pressure(double v0, double k0, double kp, double v) {
  const double x = std::cbrt(v0 / v);
  return 1.5 * k0 * (std::pow(x, 7) - std::pow(x, 5)) * (1.0 + 0.75 * (kp - 4.0) * (x * x - 1.0));
}

EosFit bm3_fit_with_covariance() {
  EosFit fit;
  fit.model = EosModel::bm3;
  fit.value = {160.0, 110.0, 5.5, 0.0};
  Eigen::Matrix4d c = Eigen::Matrix4d::Zero();
  // sd V0 0.05, sd K0 2, sd K' 0.4; correlations V0-K0 0.3, V0-K' -0.2, K0-K' -0.9.
  const double sd[] = {0.05, 2.0, 0.4};
  const double r[3][3] = {{1.0, 0.3, -0.2}, {0.3, 1.0, -0.9}, {-0.2, -0.9, 1.0}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) c(i, j) = r[i][j] * sd[i] * sd[j];
  }
  fit.covariance = c;
  return fit;
}

TEST(EosBands, ThePressureBandIsTheDeltaMethodOfTheClosedForm) {
  const EosFit fit = bm3_fit_with_covariance();
  const double q[] = {fit.value.v0, fit.value.k0, fit.value.kp};
  for (const double v : {158.0, 150.0, 140.0}) {
    Eigen::Vector3d g;
    for (int j = 0; j < 3; ++j) {
      double up[] = {q[0], q[1], q[2]}, down[] = {q[0], q[1], q[2]};
      const double h = 1e-5 * q[j];
      up[j] += h;
      down[j] -= h;
      g(j) = (bm3_pressure(up[0], up[1], up[2], v) - bm3_pressure(down[0], down[1], down[2], v)) /
             (2.0 * h);
    }
    const double expected = std::sqrt(g.dot(fit.covariance.topLeftCorner<3, 3>() * g));
    EXPECT_NEAR(eos_pressure_sd(fit, v), expected, 1e-6 * expected) << v;
  }
}

TEST(EosBands, TheBm3LineOfFAgainstFAndItsBand) {
  const EosFit fit = bm3_fit_with_covariance();
  const auto line = [](double k0, double kp, double f) {
    return k0 * (1.0 + 1.5 * (kp - 4.0) * f);
  };
  // 110 (1 + 1.5 x 1.5 x 0.02) = 114.95 at f = 0.02.
  EXPECT_NEAR(bm3_normalised_pressure(fit, 0.02), 114.95, 1e-12);
  for (const double f : {0.0, 0.01, 0.04}) {
    EXPECT_NEAR(bm3_normalised_pressure(fit, f), line(110.0, 5.5, f), 1e-12) << f;
    // The line is linear in K0 and K' apart: differences of one unit are exact.
    const double by_k0 = line(111.0, 5.5, f) - line(110.0, 5.5, f);
    const double by_kp = line(110.0, 6.5, f) - line(110.0, 5.5, f);
    const double variance =
        by_k0 * by_k0 * 4.0 + by_kp * by_kp * 0.16 + 2.0 * by_k0 * by_kp * (-0.9 * 2.0 * 0.4);
    EXPECT_NEAR(bm3_normalised_pressure_sd(fit, f), std::sqrt(variance), 1e-9) << f;
  }
}

}  // namespace
}  // namespace tkcell
