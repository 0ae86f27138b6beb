#include "analysis/thermal_eos_models.hpp"

#include <cmath>

namespace tkcell {

namespace {

// The Einstein occupation 1/(e^u - 1), and its derivative -n (1 + n).
double occupation(double u) {
  return 1.0 / std::expm1(u);
}

}  // namespace

std::vector<std::string> FeiModel::parameter_names() const {
  return {"x0", "a0", "a1", "a2"};
}

double FeiModel::value(double t, const Eigen::VectorXd& p) const {
  const double r = reference_;
  return p(0) *
         std::exp(p(1) * (t - r) + p(2) / 2.0 * (t * t - r * r) - p(3) * (1.0 / t - 1.0 / r));
}

Eigen::VectorXd FeiModel::gradient(double t, const Eigen::VectorXd& p) const {
  const double r = reference_;
  const double x = value(t, p);
  Eigen::VectorXd g(4);
  g << x / p(0), x * (t - r), x * (t * t - r * r) / 2.0, -x * (1.0 / t - 1.0 / r);
  if (p(0) == 0.0) g(0) = value(t, Eigen::Vector4d(1.0, p(1), p(2), p(3)));
  return g;
}

double FeiModel::slope(double t, const Eigen::VectorXd& p) const {
  return value(t, p) * (p(1) + p(2) * t + p(3) / (t * t));
}

// alpha = a0 + a1 T + a2 / T^2.
Eigen::VectorXd FeiModel::alpha_gradient(double t, const Eigen::VectorXd& /*p*/) const {
  return Eigen::Vector4d(0.0, 1.0, t, 1.0 / (t * t));
}

std::vector<std::string> HollandPowellModel::parameter_names() const {
  return {"x0", "a0", "a1"};
}

double HollandPowellModel::value(double t, const Eigen::VectorXd& p) const {
  const double s = std::sqrt(t) - std::sqrt(reference_);
  return p(0) * (1.0 + p(1) * (t - reference_) - 2.0 * (10.0 * p(1) + p(2)) * s);
}

Eigen::VectorXd HollandPowellModel::gradient(double t, const Eigen::VectorXd& p) const {
  const double d = t - reference_;
  const double s = std::sqrt(t) - std::sqrt(reference_);
  return Eigen::Vector3d(1.0 + p(1) * d - 2.0 * (10.0 * p(1) + p(2)) * s, p(0) * (d - 20.0 * s),
                         -2.0 * p(0) * s);
}

double HollandPowellModel::slope(double t, const Eigen::VectorXd& p) const {
  return p(0) * (p(1) - (10.0 * p(1) + p(2)) / std::sqrt(t));
}

// alpha = N / B, N = a0 - (10 a0 + a1) / sqrt T, B = 1 + a0 (T - Tr) -
// 2 (10 a0 + a1)(sqrt T - sqrt Tr); x0 cancels.
Eigen::VectorXd HollandPowellModel::alpha_gradient(double t, const Eigen::VectorXd& p) const {
  const double root = std::sqrt(t);
  const double d = t - reference_;
  const double s = root - std::sqrt(reference_);
  const double n = p(1) - (10.0 * p(1) + p(2)) / root;
  const double b = 1.0 + p(1) * d - 2.0 * (10.0 * p(1) + p(2)) * s;
  const double dn_da0 = 1.0 - 10.0 / root, dn_da1 = -1.0 / root;
  const double db_da0 = d - 20.0 * s, db_da1 = -2.0 * s;
  return Eigen::Vector3d(0.0, (dn_da0 * b - n * db_da0) / (b * b),
                         (dn_da1 * b - n * db_da1) / (b * b));
}

// The parts of the Kroll form at one temperature, shared by its value and
// derivatives.
namespace {

struct KrollParts {
  double n, nr;  // occupations at theta/T and theta/Tr
  double xi0;
  double d;         // n - nr
  double a;         // A
  double q, z, zm;  // K'(K'+2), Z = 1 - q A / (K'+1), Z^(-1/q)
  double g;         // -K' + (1+K') Z^(-1/q)
};

KrollParts kroll_parts(double t, double reference, const Eigen::VectorXd& p) {
  KrollParts k{};
  const double theta = p(2), kp = p(3);
  const double ur = theta / reference;
  k.n = occupation(theta / t);
  k.nr = occupation(ur);
  k.xi0 = ur * ur * k.nr * (1.0 + k.nr);
  k.d = k.n - k.nr;
  k.a = p(1) * theta / k.xi0 * k.d;
  k.q = kp * (kp + 2.0);
  k.z = 1.0 - k.q * k.a / (kp + 1.0);
  k.zm = std::pow(k.z, -1.0 / k.q);
  k.g = -kp + (1.0 + kp) * k.zm;
  return k;
}

}  // namespace

std::vector<std::string> KrollModel::parameter_names() const {
  return {"x0", "a0", "theta", "Kp"};
}

double KrollModel::value(double t, const Eigen::VectorXd& p) const {
  return p(0) * kroll_parts(t, reference_, p).g;
}

Eigen::VectorXd KrollModel::gradient(double t, const Eigen::VectorXd& p) const {
  const KrollParts k = kroll_parts(t, reference_, p);
  const double theta = p(2), kp = p(3);
  const double ur = theta / reference_;
  // dG/dA = Z^(-1/q - 1), as (1+K') (1/q) q/(K'+1) = 1.
  const double dg_da = k.zm / k.z;
  const double dd_dtheta = -k.n * (1.0 + k.n) / t + k.nr * (1.0 + k.nr) / reference_;
  // A = a0 h(theta), h = theta D / xi0, dxi0/dtheta = xi0 (2/ur - 1 - 2 nr) / Tr.
  const double da_dtheta = p(1) / k.xi0 * (theta * dd_dtheta - k.d + k.d * ur * (1.0 + 2.0 * k.nr));
  // G's own K' and Z's through w = q/(K'+1), dw/dK' = (K'^2 + 2K' + 2)/(K'+1)^2.
  const double dw_dkp = (kp * kp + 2.0 * kp + 2.0) / ((kp + 1.0) * (kp + 1.0));
  const double dz_dkp = -k.a * dw_dkp;
  const double dq_dkp = 2.0 * kp + 2.0;
  const double dzm_dkp = k.zm * (dq_dkp / (k.q * k.q) * std::log(k.z) - dz_dkp / (k.q * k.z));
  const double dg_dkp = -1.0 + k.zm + (1.0 + kp) * dzm_dkp;
  Eigen::VectorXd g(4);
  g << k.g, p(0) * dg_da * theta / k.xi0 * k.d, p(0) * dg_da * da_dtheta, p(0) * dg_dkp;
  return g;
}

double KrollModel::slope(double t, const Eigen::VectorXd& p) const {
  const KrollParts k = kroll_parts(t, reference_, p);
  const double theta = p(2);
  const double dn_dt = k.n * (1.0 + k.n) * theta / (t * t);
  return p(0) * (k.zm / k.z) * p(1) * theta / k.xi0 * dn_dt;
}

// alpha = E H / G, E = Z^(-1/q - 1) = dG/dA, H = dA/dT = a0 theta / xi0
// n (1 + n) theta / T^2. Through A: dZ = -q/(K'+1) dA, dE = (-1/q - 1) E/Z
// dZ, dG = E dA; H's own: dH/da0 = H/a0, d ln H / dtheta = 2/theta -
// (1 + 2n)/T - (2/ur - 1 - 2 nr)/Tr. x0 cancels.
Eigen::VectorXd KrollModel::alpha_gradient(double t, const Eigen::VectorXd& p) const {
  const KrollParts k = kroll_parts(t, reference_, p);
  const double theta = p(2), kp = p(3);
  const double ur = theta / reference_;
  const double e = k.zm / k.z;
  const double h_per_a0 = theta / k.xi0 * k.n * (1.0 + k.n) * theta / (t * t);
  const double h = p(1) * h_per_a0;
  const double alpha = e * h / k.g;
  const double dd_dtheta = -k.n * (1.0 + k.n) / t + k.nr * (1.0 + k.nr) / reference_;
  const double da_da0 = theta / k.xi0 * k.d;
  const double da_dtheta = p(1) / k.xi0 * (theta * dd_dtheta - k.d + k.d * ur * (1.0 + 2.0 * k.nr));
  const double dh_dtheta =
      h * (2.0 / theta - (1.0 + 2.0 * k.n) / t - (2.0 / ur - 1.0 - 2.0 * k.nr) / reference_);
  // The part of d alpha that goes through A, per unit of dA.
  const double through_a = alpha * ((-1.0 / k.q - 1.0) / k.z * (-k.q / (kp + 1.0)) - e / k.g);
  Eigen::VectorXd g = Eigen::VectorXd::Zero(4);
  g(1) = through_a * da_da0 + e * h_per_a0 / k.g;
  g(2) = through_a * da_dtheta + e * dh_dtheta / k.g;
  return g;
}

bool KrollModel::admissible(const Eigen::VectorXd& p) const {
  return p(0) > 0.0;
}

std::vector<std::string> SaljeModel::parameter_names() const {
  return {"x0", "p1", "theta"};
}

namespace {

// coth(u) - 1 = 2 / (e^(2u) - 1), without the cancellation.
double coth_less_one(double u) {
  return 2.0 / std::expm1(2.0 * u);
}

double salje_length(double t, const Eigen::VectorXd& p) {
  return std::cbrt(p(0)) + p(1) * p(2) * coth_less_one(p(2) / t);
}

}  // namespace

double SaljeModel::value(double t, const Eigen::VectorXd& p) const {
  const double l = salje_length(t, p);
  return l * l * l;
}

Eigen::VectorXd SaljeModel::gradient(double t, const Eigen::VectorXd& p) const {
  const double l = salje_length(t, p);
  const double u = p(2) / t;
  const double c = coth_less_one(u);
  const double sinh_u = std::sinh(u);
  const double dc_du = -1.0 / (sinh_u * sinh_u);
  const double outer = 3.0 * l * l;
  return Eigen::Vector3d(outer / (3.0 * std::cbrt(p(0)) * std::cbrt(p(0))), outer * p(2) * c,
                         outer * p(1) * (c + u * dc_du));
}

double SaljeModel::slope(double t, const Eigen::VectorXd& p) const {
  const double l = salje_length(t, p);
  const double sinh_u = std::sinh(p(2) / t);
  return 3.0 * l * l * p(1) * p(2) * p(2) / (t * t * sinh_u * sinh_u);
}

// alpha = 3 S / l, S = dl/dT = p1 theta^2 / (T^2 sinh^2 u), u = theta/T.
Eigen::VectorXd SaljeModel::alpha_gradient(double t, const Eigen::VectorXd& p) const {
  const double l = salje_length(t, p);
  const double theta = p(2);
  const double u = theta / t;
  const double c = coth_less_one(u);
  const double sinh_u = std::sinh(u);
  const double sinh2 = sinh_u * sinh_u;
  const double s_per_p1 = theta * theta / (t * t * sinh2);
  const double s = p(1) * s_per_p1;
  const Eigen::Vector3d dl(1.0 / (3.0 * std::cbrt(p(0)) * std::cbrt(p(0))), theta * c,
                           p(1) * (c - u / sinh2));
  const Eigen::Vector3d ds(0.0, s_per_p1,
                           p(1) / (t * t) * 2.0 * theta / sinh2 * (1.0 - u / std::tanh(u)));
  return 3.0 * (ds * l - s * dl) / (l * l);
}

bool SaljeModel::admissible(const Eigen::VectorXd& p) const {
  return p(0) > 0.0;
}

}  // namespace tkcell
