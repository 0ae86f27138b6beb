// The pressure, bulk modulus and closed-form Jacobian of the p-V laws
// beyond Birch-Murnaghan's third order and Vinet's: Murnaghan (1944),
// Birch-Murnaghan to fourth order, third-order natural strain (Poirier &
// Tarantola 1998) and the third-order modified Tait form (Holland & Powell
// 2011), each written as p(V).
#pragma once

#include <Eigen/Dense>

namespace tkcell {

// p = K0/K' ((V0/V)^K' - 1); parameters (V0, K0, K').
double murnaghan_pressure(const Eigen::VectorXd& p, double volume);
double murnaghan_bulk_modulus(const Eigen::VectorXd& p, double volume);
Eigen::VectorXd murnaghan_gradient(const Eigen::VectorXd& p, double volume);

// p = 3 K0 f (1+2f)^(5/2) [1 + 3/2 (K'-4) f + 3/2 (K0 K'' + (K'-4)(K'-3) +
// 35/9) f^2], f = ((V0/V)^(2/3) - 1)/2; parameters (V0, K0, K', K'').
double bm4_pressure(const Eigen::VectorXd& p, double volume);
double bm4_bulk_modulus(const Eigen::VectorXd& p, double volume);
Eigen::VectorXd bm4_gradient(const Eigen::VectorXd& p, double volume);

// p = 3 K0 (V0/V) fN [1 + 3/2 (K'-2) fN], fN = ln(V0/V)/3; parameters
// (V0, K0, K').
double natural_strain_pressure(const Eigen::VectorXd& p, double volume);
double natural_strain_bulk_modulus(const Eigen::VectorXd& p, double volume);
Eigen::VectorXd natural_strain_gradient(const Eigen::VectorXd& p, double volume);

// V/V0 = 1 - a (1 - (1 + b p)^-c) with K'' = -K'/K0, which gives a = 1 + K',
// b = K'(K'+2) / (K0 (1+K')), c = 1 / (K'(K'+2)); solved for p:
// p = K0 (1+K') (u^-m - 1) / m, u = 1 - (1 - V/V0)/(1+K'), m = K'(K'+2).
// Parameters (V0, K0, K'). Not a number where u is not above 0.
double tait_pressure(const Eigen::VectorXd& p, double volume);
double tait_bulk_modulus(const Eigen::VectorXd& p, double volume);
Eigen::VectorXd tait_gradient(const Eigen::VectorXd& p, double volume);

}  // namespace tkcell
