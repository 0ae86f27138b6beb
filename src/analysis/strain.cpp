#include "analysis/strain.hpp"

#include "crystal/unit_cell.hpp"

namespace tkcell {

Eigen::Matrix3d cell_matrix(const std::array<double, 6>& cell) {
  const Matrix3 columns = cartesian_matrix(cell);
  Eigen::Matrix3d matrix;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) matrix(i, j) = columns[i][j];
  }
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
