// The thermal equations of state EosFit7 offers, as models for the
// least-squares core: x(T) of a volume (or a cubed length) with T_r the
// reference temperature. Each has its Jacobian in closed form; the Berman
// form is BermanModel of fit_models.hpp.
#pragma once

#include "analysis/least_squares.hpp"

namespace tkcell {

// Fei (1995): x0 exp(a0 (T - Tr) + a1/2 (T^2 - Tr^2) - a2 (1/T - 1/Tr)),
// parameters (x0, a0, a1, a2); alpha(T) = a0 + a1 T + a2 / T^2.
class FeiModel final : public FitModel {
 public:
  explicit FeiModel(double reference_temperature) : reference_(reference_temperature) {}
  std::vector<std::string> parameter_names() const override;
  double value(double t, const Eigen::VectorXd& p) const override;
  Eigen::VectorXd gradient(double t, const Eigen::VectorXd& p) const override;
  double slope(double t, const Eigen::VectorXd& p) const override;
  // d alpha / dp of alpha = slope / value, per K.
  Eigen::VectorXd alpha_gradient(double t, const Eigen::VectorXd& p) const;

 private:
  double reference_;
};

// Holland & Powell (1998) as EosFit7 modifies it: x0 [1 + a0 (T - Tr) -
// 2 (10 a0 + a1)(sqrt T - sqrt Tr)], parameters (x0, a0, a1).
class HollandPowellModel final : public FitModel {
 public:
  explicit HollandPowellModel(double reference_temperature) : reference_(reference_temperature) {}
  std::vector<std::string> parameter_names() const override;
  double value(double t, const Eigen::VectorXd& p) const override;
  Eigen::VectorXd gradient(double t, const Eigen::VectorXd& p) const override;
  double slope(double t, const Eigen::VectorXd& p) const override;
  Eigen::VectorXd alpha_gradient(double t, const Eigen::VectorXd& p) const;

 private:
  double reference_;
};

// Kroll et al. (2012), an Einstein-type thermal pressure: x0 [-K' + (1 + K')
// (1 - K'(K'+2) A / (K'+1))^(-1/(K'(K'+2)))], A = (a0 theta / xi0)
// [1/(e^(theta/T) - 1) - 1/(e^(theta/Tr) - 1)], xi0 = (theta/Tr)^2
// e^(theta/Tr) / (e^(theta/Tr) - 1)^2; parameters (x0, a0, theta, K').
class KrollModel final : public FitModel {
 public:
  explicit KrollModel(double reference_temperature) : reference_(reference_temperature) {}
  std::vector<std::string> parameter_names() const override;
  double value(double t, const Eigen::VectorXd& p) const override;
  Eigen::VectorXd gradient(double t, const Eigen::VectorXd& p) const override;
  double slope(double t, const Eigen::VectorXd& p) const override;
  // Of x0, a0 and theta; the K' element is 0, as the fit always holds K'.
  Eigen::VectorXd alpha_gradient(double t, const Eigen::VectorXd& p) const;
  // x0 above 0.
  bool admissible(const Eigen::VectorXd& p) const override;

 private:
  double reference_;
};

// Salje et al. (1991) with the saturation at 0 K: [x0^(1/3) + p1 theta
// (coth(theta/T) - 1)]^3, x0 the value at 0 K; parameters (x0, p1, theta).
class SaljeModel final : public FitModel {
 public:
  std::vector<std::string> parameter_names() const override;
  double value(double t, const Eigen::VectorXd& p) const override;
  Eigen::VectorXd gradient(double t, const Eigen::VectorXd& p) const override;
  double slope(double t, const Eigen::VectorXd& p) const override;
  Eigen::VectorXd alpha_gradient(double t, const Eigen::VectorXd& p) const;
  // x0 above 0 (its cube root is taken).
  bool admissible(const Eigen::VectorXd& p) const override;
};

}  // namespace tkcell
