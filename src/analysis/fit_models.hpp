// The models of the expansion analysis for the least-squares core: a
// polynomial in x - centre (the line and the parabola, linear in their
// coefficients) and the Berman form (Berman 1988) of a quantity against
// temperature.
#pragma once

#include "analysis/least_squares.hpp"

namespace tkcell {

// y = c0 + c1 u + ... + c_d u^d, u = x - centre: centred for a well-posed
// system.
class PolynomialModel final : public FitModel {
 public:
  PolynomialModel(int degree, double centre) : degree_(degree), centre_(centre) {}
  std::vector<std::string> parameter_names() const override;
  double value(double x, const Eigen::VectorXd& c) const override;
  Eigen::VectorXd gradient(double x, const Eigen::VectorXd& c) const override;
  double slope(double x, const Eigen::VectorXd& c) const override;
  bool linear() const override { return true; }

 private:
  int degree_;
  double centre_;
};

// y = x0 [1 + a0 (T - T_r) + a1/2 (T - T_r)^2], parameters (x0, a0, a1).
class BermanModel final : public FitModel {
 public:
  explicit BermanModel(double reference_temperature) : reference_(reference_temperature) {}
  std::vector<std::string> parameter_names() const override;
  double value(double t, const Eigen::VectorXd& p) const override;
  Eigen::VectorXd gradient(double t, const Eigen::VectorXd& p) const override;
  double slope(double t, const Eigen::VectorXd& p) const override;

 private:
  double reference_;
};

}  // namespace tkcell
