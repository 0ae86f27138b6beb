// The p-V laws beyond bm2, bm3 and Vinet: each recovers its parameters from
// a series generated here by its published formula (written out from the
// papers, not taken from the code), exactly without noise and within 3 sd
// with it; each Jacobian against central differences once; and a fit that
// cannot converge gives a reason, never a number.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "analysis/equation_of_state.hpp"

namespace tkcell {
namespace {

// Murnaghan (1944): p = K0/K' ((V0/V)^K' - 1).
double murnaghan(const std::vector<double>& q, double v) {
  return q[1] / q[2] * (std::pow(q[0] / v, q[2]) - 1.0);
}

// Birch-Murnaghan to fourth order, as EosFit7's documentation and Angel
// (2000) print it, with the Eulerian strain f.
double bm4(const std::vector<double>& q, double v) {
  const double f = (std::pow(q[0] / v, 2.0 / 3.0) - 1.0) / 2.0;
  const double k0 = q[1], kp = q[2], kpp = q[3];
  return 3.0 * k0 * f * std::pow(1.0 + 2.0 * f, 2.5) *
         (1.0 + 1.5 * (kp - 4.0) * f +
          1.5 * (k0 * kpp + (kp - 4.0) * (kp - 3.0) + 35.0 / 9.0) * f * f);
}

// Poirier & Tarantola (1998), third order in the natural strain.
double ns3(const std::vector<double>& q, double v) {
  const double fn = std::log(q[0] / v) / 3.0;
  return 3.0 * q[1] * (q[0] / v) * fn * (1.0 + 1.5 * (q[2] - 2.0) * fn);
}

// Holland & Powell (2011): V/V0 = 1 - a (1 - (1 + b p)^-c) with K'' = -K'/K0,
// solved for p by bisection on the printed V(p) (the test's own inverse).
double tait_volume(const std::vector<double>& q, double p) {
  const double k0 = q[1], kp = q[2], kpp = -kp / k0;
  const double a = (1.0 + kp) / (1.0 + kp + k0 * kpp);
  const double b = kp / k0 - kpp / (1.0 + kp);
  const double c = (1.0 + kp + k0 * kpp) / (kp * kp + kp - k0 * kpp);
  return q[0] * (1.0 - a * (1.0 - std::pow(1.0 + b * p, -c)));
}

double tait(const std::vector<double>& q, double v) {
  double low = -0.5 * q[1], high = 100.0 * q[1];
  for (int i = 0; i < 200; ++i) {
    const double middle = (low + high) / 2.0;
    (tait_volume(q, middle) > v ? low : high) = middle;
  }
  return (low + high) / 2.0;
}

struct Law {
  EosModel model;
  std::vector<double> truth;  // V0, K0, K' (and K'')
  std::function<double(const std::vector<double>&, double)> pressure;
};

const Law laws[] = {
    {EosModel::murnaghan, {1200.0, 45.0, 5.5}, murnaghan},
    {EosModel::bm4, {1200.0, 45.0, 5.5, -0.3}, bm4},
    {EosModel::ns3, {850.0, 120.0, 4.2}, ns3},
    {EosModel::tait, {850.0, 120.0, 4.2}, tait},
};

// Twelve volumes from V0 down by 1.5 % steps, each with its pressure off the
// law by a fixed pattern of `noise` GPa.
std::vector<EosPoint> series_of(const Law& law, double noise) {
  std::vector<EosPoint> points;
  for (int i = 0; i < 12; ++i) {
    const double v = law.truth[0] * (1.0 - 0.015 * i);
    points.push_back({law.pressure(law.truth, v) + noise * ((i % 3) - 1.0), v, 0.5});
  }
  return points;
}

std::vector<double> values_of(const EosFit& fit) {
  return {fit.value.v0, fit.value.k0, fit.value.kp, fit.value.kpp};
}

std::vector<double> sds_of(const EosFit& fit) {
  return {fit.sd.v0, fit.sd.k0, fit.sd.kp, fit.sd.kpp};
}

TEST(MoreEquationsOfState, ExactSeriesGiveBackTheirParameters) {
  for (const Law& law : laws) {
    const auto fitted = fit_eos(law.model, series_of(law, 0.0));
    ASSERT_TRUE(std::holds_alternative<EosFit>(fitted))
        << eos_model_name(law.model) << ": " << std::get<std::string>(fitted);
    const EosFit& fit = std::get<EosFit>(fitted);
    const std::vector<double> got = values_of(fit);
    EXPECT_NEAR(got[0], law.truth[0], 1e-7 * law.truth[0]) << eos_model_name(law.model);
    EXPECT_NEAR(got[1], law.truth[1], 1e-6 * law.truth[1]) << eos_model_name(law.model);
    EXPECT_NEAR(got[2], law.truth[2], 1e-6) << eos_model_name(law.model);
    if (law.truth.size() > 3) {
      EXPECT_NEAR(got[3], law.truth[3], 1e-5);
    }
    EXPECT_LT(fit.rms, 1e-8) << eos_model_name(law.model);
    EXPECT_EQ(fit.refined, static_cast<int>(law.truth.size()));
    // K(V0) = K0 for every law.
    EXPECT_NEAR(eos_bulk_modulus(law.model, fit.value, fit.value.v0), fit.value.k0,
                1e-9 * fit.value.k0);
  }
}

TEST(MoreEquationsOfState, NoisySeriesLandWithin3Sd) {
  for (const Law& law : laws) {
    const auto fitted = fit_eos(law.model, series_of(law, 0.01));
    ASSERT_TRUE(std::holds_alternative<EosFit>(fitted)) << std::get<std::string>(fitted);
    const EosFit& fit = std::get<EosFit>(fitted);
    const std::vector<double> got = values_of(fit), sd = sds_of(fit);
    for (std::size_t j = 0; j < law.truth.size(); ++j) {
      EXPECT_GT(sd[j], 0.0) << eos_model_name(law.model) << " " << j;
      EXPECT_NEAR(got[j], law.truth[j], 3.0 * sd[j]) << eos_model_name(law.model) << " " << j;
    }
  }
}

// K(V) = -V dp/dV of each published law by central differences, and the
// gradient by central differences in the parameters.
TEST(MoreEquationsOfState, BulkModulusAndJacobianMatchDifferences) {
  for (const Law& law : laws) {
    const PressureVolumeModel model(law.model);
    const Eigen::VectorXd p = Eigen::Map<const Eigen::VectorXd>(
        law.truth.data(), static_cast<Eigen::Index>(law.truth.size()));
    const EosParameters parameters{law.truth[0], law.truth[1], law.truth[2],
                                   law.truth.size() > 3 ? law.truth[3] : 0.0};
    for (const double v : {0.85 * law.truth[0], 0.97 * law.truth[0], 1.01 * law.truth[0]}) {
      const double h = 1e-5 * v;
      const double slope =
          (law.pressure(law.truth, v + h) - law.pressure(law.truth, v - h)) / (2.0 * h);
      EXPECT_NEAR(eos_bulk_modulus(law.model, parameters, v), -v * slope, 1e-6 * law.truth[1])
          << eos_model_name(law.model) << " V " << v;
      EXPECT_NEAR(model.value(v, p), law.pressure(law.truth, v), 1e-9 * law.truth[1])
          << eos_model_name(law.model);
      const Eigen::VectorXd gradient = model.gradient(v, p);
      ASSERT_EQ(gradient.size(), p.size());
      for (Eigen::Index j = 0; j < p.size(); ++j) {
        const double step = 1e-6 * std::fabs(p(j));
        Eigen::VectorXd up = p, down = p;
        up(j) += step;
        down(j) -= step;
        const double want = (model.value(v, up) - model.value(v, down)) / (2.0 * step);
        const double size = std::fabs(want) + std::fabs(model.value(v, p) / p(j));
        EXPECT_NEAR(gradient(j), want, 1e-6 * size)
            << eos_model_name(law.model) << " V " << v << " parameter " << j;
      }
    }
  }
}

// K'' at p = 0 by nested central differences of the laws written here,
// against what the fits report as implied: Murnaghan 0, ns3 -(1 + (K'-2) +
// (K'-2)^2)/K0 (Poirier & Tarantola 1998), Tait -K'/K0, bm4 its own K''.
TEST(MoreEquationsOfState, ImpliedKppIsTheLawsSecondDerivative) {
  const auto derivative = [](const auto& g, double v, double h) {
    return (g(v + h) - g(v - h)) / (2 * h);
  };
  for (const Law& law : laws) {
    const double v0 = law.truth[0], h = 1e-3 * v0;
    const auto p = [&](double v) { return law.pressure(law.truth, v); };
    const auto k = [&](double v) { return -v * derivative(p, v, h / 8); };
    const auto kp = [&](double v) { return derivative(k, v, h / 2) / derivative(p, v, h / 8); };
    const double kpp = derivative(kp, v0, h) / derivative(p, v0, h / 8);
    EosFit fit;
    fit.model = law.model;
    fit.value = {v0, law.truth[1], law.truth[2], law.truth.size() > 3 ? law.truth[3] : 0.0};
    EXPECT_NEAR(implied_kpp(fit), kpp, 1e-3 * std::fabs(kpp) + 1e-6) << eos_model_name(law.model);
  }
}

TEST(MoreEquationsOfState, FitsThatCannotBeMadeGiveAReasonNotANumber) {
  const std::vector<EosPoint> points = series_of(laws[1], 0.0);
  const std::vector<EosPoint> four(points.begin(), points.begin() + 4);
  const auto too_few = fit_eos(EosModel::bm4, four);
  ASSERT_TRUE(std::holds_alternative<std::string>(too_few));
  EXPECT_NE(std::get<std::string>(too_few).find("at least 5 entries"), std::string::npos);
  for (const Law& law : laws) {
    // Two evaluations cannot reach a minimum.
    const auto stalled = fit_eos(law.model, series_of(law, 0.01), {FitKind::ols, 2});
    ASSERT_TRUE(std::holds_alternative<std::string>(stalled)) << eos_model_name(law.model);
    EXPECT_NE(std::get<std::string>(stalled).find("did not converge"), std::string::npos);
  }
}

}  // namespace
}  // namespace tkcell
