/*
 * Evaluates a centred polynomial and the Berman form, each with its derivatives by parameter and
 * its slope in x. Names, values, gradients and slopes share one parameter order, so a change to
 * one must be carried through the others.
 */
#include "analysis/fit_models.hpp"

namespace tkcell {

std::vector<std::string> PolynomialModel::parameter_names() const {
  std::vector<std::string> names;
  for (int j = 0; j <= degree_; ++j) names.push_back("c" + std::to_string(j));
  return names;
}

double PolynomialModel::value(double x, const Eigen::VectorXd& c) const {
  // Linear in c: the gradient is the powers of u, whatever c holds, and their dot product with c
  // is the value.
  return gradient(x, c).dot(c);
}

Eigen::VectorXd PolynomialModel::gradient(double x, const Eigen::VectorXd& /*c*/) const {
  Eigen::VectorXd powers(degree_ + 1);
  const double u = x - centre_;
  double power = 1.0;
  for (int j = 0; j <= degree_; ++j) {
    powers(j) = power;
    power *= u;
  }
  return powers;
}

double PolynomialModel::slope(double x, const Eigen::VectorXd& c) const {
  const double u = x - centre_;
  double sum = 0.0, power = 1.0;
  // The constant drops out, and power lags one degree behind j: degree 2 gives c1 + 2 c2 u.
  for (int j = 1; j <= degree_; ++j) {
    sum += j * c(j) * power;
    power *= u;
  }
  return sum;
}

std::vector<std::string> BermanModel::parameter_names() const {
  return {"x0", "a0", "a1"};
}

double BermanModel::value(double t, const Eigen::VectorXd& p) const {
  const double d = t - reference_;
  return p(0) * (1.0 + p(1) * d + p(2) / 2.0 * d * d);
}

Eigen::VectorXd BermanModel::gradient(double t, const Eigen::VectorXd& p) const {
  const double d = t - reference_;
  // The last two entries scale with x0 and vanish at x0 = 0, leaving a0 and a1 undetermined; x0 =
  // 10, d = 4 gives 40 and 80.
  return Eigen::Vector3d(1.0 + p(1) * d + p(2) / 2.0 * d * d, p(0) * d, p(0) * d * d / 2.0);
}

double BermanModel::slope(double t, const Eigen::VectorXd& p) const {
  return p(0) * (p(1) + p(2) * (t - reference_));
}

}  // namespace tkcell
