/*
 * Evaluates four p-V laws at one volume, giving for each the pressure, the bulk modulus and the
 * derivatives of the pressure by each parameter. The functions keep no state: they take V0, K0 and
 * K' from the first three places of the vector, and the fourth-order law takes K'' from the next.
 * A gradient lists its derivatives in that same order. The three functions of a law are derived
 * from one formula, so a change to the pressure has to be carried into the other two.
 */
#include "analysis/eos_laws.hpp"

#include <cmath>
#include <limits>

namespace tkcell {

namespace {

// Murnaghan: r = V0/V.
double murnaghan_rise(const Eigen::VectorXd& p, double volume) {
  // With V0/V = 1.1 and K' = 4 the rise is 1.1^4 = 1.4641. K0 = 100 then gives p = 25 * 0.4641 =
  // 11.6 and K = 146.41, which is K0 + K' p.
  return std::pow(p(0) / volume, p(2));
}

// Fourth-order Birch-Murnaghan: the bracket's coefficients A (of f) and B (of f^2).
struct Bm4Terms {
  double f, g, a, b, bracket;
};

// Gathers what the pressure, its slope and its gradient share. At V = V0, f is 0 and both g and
// the bracket are 1; at K' = 4 the linear coefficient a drops out.
Bm4Terms bm4_terms(const Eigen::VectorXd& p, double volume) {
  Bm4Terms t;
  t.f = (std::pow(p(0) / volume, 2.0 / 3.0) - 1.0) / 2.0;
  t.g = 1.0 + 2.0 * t.f;
  t.a = 1.5 * (p(2) - 4.0);
  t.b = 1.5 * (p(1) * p(3) + (p(2) - 4.0) * (p(2) - 3.0) + 35.0 / 9.0);
  t.bracket = 1.0 + t.a * t.f + t.b * t.f * t.f;
  return t;
}

// dp/df of the fourth-order form.
double bm4_dp_df(const Eigen::VectorXd& p, const Bm4Terms& t) {
  // Product rule over f, g^(5/2) and the bracket. The 5 is 5/2 times dg/df = 2. At f = 0 only the
  // first term is left, 3 K0, from which bm4_bulk_modulus gets K0.
  return 3.0 * p(1) *
         (std::pow(t.g, 2.5) * t.bracket + 5.0 * t.f * std::pow(t.g, 1.5) * t.bracket +
          t.f * std::pow(t.g, 2.5) * (t.a + 2.0 * t.b * t.f));
}

// Modified Tait: u and m of p = K0 (1+K') (u^-m - 1) / m.
struct TaitTerms {
  double u, m;
};

// For K' = 4 and V = V0/2, u = 1 - 0.5/5 = 0.9 and m = 4 * 6 = 24. At V = V0, u is 1 and the
// pressure 0.
TaitTerms tait_terms(const Eigen::VectorXd& p, double volume) {
  return {1.0 - (1.0 - volume / p(0)) / (1.0 + p(2)), p(2) * (p(2) + 2.0)};
}

}  // namespace

double murnaghan_pressure(const Eigen::VectorXd& p, double volume) {
  return p(1) / p(2) * (murnaghan_rise(p, volume) - 1.0);
}

double murnaghan_bulk_modulus(const Eigen::VectorXd& p, double volume) {
  return p(1) * murnaghan_rise(p, volume);
}

Eigen::VectorXd murnaghan_gradient(const Eigen::VectorXd& p, double volume) {
  const double rise = murnaghan_rise(p, volume);
  const double k0 = p(1), kp = p(2);
  // K' stands both in the factor K0/K' and in the exponent, hence the two terms of the last entry.
  return Eigen::Vector3d(k0 * rise / p(0), (rise - 1.0) / kp,
                         -k0 / (kp * kp) * (rise - 1.0) + k0 / kp * rise * std::log(p(0) / volume));
}

double bm4_pressure(const Eigen::VectorXd& p, double volume) {
  const Bm4Terms t = bm4_terms(p, volume);
  return 3.0 * p(1) * t.f * std::pow(t.g, 2.5) * t.bracket;
}

double bm4_bulk_modulus(const Eigen::VectorXd& p, double volume) {
  // K = -V dp/dV = (1 + 2f)/3 dp/df.
  const Bm4Terms t = bm4_terms(p, volume);
  return t.g / 3.0 * bm4_dp_df(p, t);
}

Eigen::VectorXd bm4_gradient(const Eigen::VectorXd& p, double volume) {
  const Bm4Terms t = bm4_terms(p, volume);
  const double front = 3.0 * p(1) * t.f * std::pow(t.g, 2.5);  // 3 K0 f g^(5/2)
  const double f2 = t.f * t.f;
  // The K' entry uses d/dK' of (K'-4)(K'-3), which is 2K' - 7.
  Eigen::VectorXd gradient(4);
  // df/dV0 = (1 + 2f) / (3 V0); K0 also stands in B's K0 K''.
  gradient << bm4_dp_df(p, t) * t.g / (3.0 * p(0)),
      3.0 * t.f * std::pow(t.g, 2.5) * t.bracket + front * 1.5 * p(3) * f2,
      front * (1.5 * t.f + 1.5 * (2.0 * p(2) - 7.0) * f2), front * 1.5 * p(1) * f2;
  return gradient;
}

double natural_strain_pressure(const Eigen::VectorXd& p, double volume) {
  // Compression makes fn positive and expansion negative, and the pressure takes its sign from it
  // near V0.
  const double r = p(0) / volume, fn = std::log(r) / 3.0;
  return 3.0 * p(1) * r * fn * (1.0 + 1.5 * (p(2) - 2.0) * fn);
}

double natural_strain_bulk_modulus(const Eigen::VectorXd& p, double volume) {
  // -V dp/dV with dr/dV = -r/V and dfN/dV = -1/(3V).
  const double r = p(0) / volume, fn = std::log(r) / 3.0, c = 1.5 * (p(2) - 2.0);
  // At V = V0, r is 1 and fn is 0, so this reduces to K0.
  return p(1) * r * (3.0 * fn * (1.0 + c * fn) + 1.0 + 2.0 * c * fn);
}

Eigen::VectorXd natural_strain_gradient(const Eigen::VectorXd& p, double volume) {
  const double r = p(0) / volume, fn = std::log(r) / 3.0, c = 1.5 * (p(2) - 2.0);
  // dr/dV0 = 1/V, dfN/dV0 = 1/(3 V0); r/V0 = 1/V.
  return Eigen::Vector3d(p(1) / volume * (3.0 * fn * (1.0 + c * fn) + 1.0 + 2.0 * c * fn),
                         3.0 * r * fn * (1.0 + c * fn), 3.0 * p(1) * r * fn * 1.5 * fn);
}

double tait_pressure(const Eigen::VectorXd& p, double volume) {
  const TaitTerms t = tait_terms(p, volume);
  // Written as a negation so that a u that is itself not a number is caught along with 0 and
  // negative values.
  if (!(t.u > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return p(1) * (1.0 + p(2)) * (std::pow(t.u, -t.m) - 1.0) / t.m;
}

double tait_bulk_modulus(const Eigen::VectorXd& p, double volume) {
  // du/dV = 1 / (V0 (1+K')), so -V dp/dV = K0 (V/V0) u^(-m-1).
  const TaitTerms t = tait_terms(p, volume);
  if (!(t.u > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return p(1) * volume / p(0) * std::pow(t.u, -t.m - 1.0);
}

Eigen::VectorXd tait_gradient(const Eigen::VectorXd& p, double volume) {
  const TaitTerms t = tait_terms(p, volume);
  const double v0 = p(0), k0 = p(1), kp = p(2);
  const double w = std::pow(t.u, -t.m);  // u^-m
  // du/dV0 = -V / (V0^2 (1+K')); du/dK' = (1 - V/V0) / (1+K')^2; dm/dK' = 2K' + 2.
  const double du_dkp = (1.0 - volume / v0) / ((1.0 + kp) * (1.0 + kp));
  const double dm_dkp = 2.0 * kp + 2.0;
  // Both the base u and the exponent m depend on K', so u^-m is differentiated through its
  // logarithm, -m ln u.
  const double dw_dkp = w * (-dm_dkp * std::log(t.u) - t.m * du_dkp / t.u);
  return Eigen::Vector3d(
      k0 * std::pow(t.u, -t.m - 1.0) * volume / (v0 * v0), (1.0 + kp) * (w - 1.0) / t.m,
      k0 * ((w - 1.0) / t.m + (1.0 + kp) * (dw_dkp / t.m - (w - 1.0) * dm_dkp / (t.m * t.m))));
}

}  // namespace tkcell
