#include "analysis/strain.hpp"

#include <cmath>
#include <numbers>

namespace tkcell {

Eigen::Matrix3d cell_matrix(const std::array<double, 6>& cell) {
  constexpr double radians = std::numbers::pi / 180.0;
  const double ca = std::cos(cell[3] * radians), sa = std::sin(cell[3] * radians);
  const double cb = std::cos(cell[4] * radians), sb = std::sin(cell[4] * radians);
  const double cg = std::cos(cell[5] * radians);
  const double cos_gamma_star = (ca * cb - cg) / (sa * sb);
  const double sin_gamma_star = std::sqrt(1.0 - cos_gamma_star * cos_gamma_star);
  Eigen::Matrix3d matrix;
  matrix.col(0) << cell[0] * sb * sin_gamma_star, -cell[0] * sb * cos_gamma_star, cell[0] * cb;
  matrix.col(1) << 0.0, cell[1] * sa, cell[1] * ca;
  matrix.col(2) << 0.0, 0.0, cell[2];
  return matrix;
}

Eigen::Matrix3d strain(const Eigen::Matrix3d& cell, const Eigen::Matrix3d& reference,
                       StrainKind kind) {
  const Eigen::Matrix3d f = cell * reference.inverse();
  const Eigen::Matrix3d identity = Eigen::Matrix3d::Identity();
  switch (kind) {
    case StrainKind::lagrangian:
      return (f.transpose() * f - identity) / 2.0;
    case StrainKind::eulerian: {
      const Eigen::Matrix3d f_inverse = f.inverse();
      return (identity - f_inverse.transpose() * f_inverse) / 2.0;
    }
    case StrainKind::infinitesimal:
      break;
  }
  return (f + f.transpose()) / 2.0 - identity;
}

}  // namespace tkcell
