#include "analysis/lattice_symmetry.hpp"

#include <Eigen/Dense>
#include <cmath>
#include <gemmi/cellred.hpp>
#include <numeric>
#include <vector>

#include "analysis/strain.hpp"

namespace tkcell {

std::string_view lattice_system_name(LatticeSystem system) {
  static constexpr std::array<std::string_view, 7> names{
      "triclinic",  "monoclinic", "orthorhombic", "rhombohedral",
      "tetragonal", "hexagonal",  "cubic"};
  return names[static_cast<std::size_t>(system)];
}

namespace {

constexpr double degrees = 180.0 / 3.14159265358979323846;

// The Niggli-reduced cell's parameters.
std::array<double, 6> reduced(const std::array<double, 6>& cell) {
  const Eigen::Matrix3d m = cell_matrix(cell);
  const Eigen::Matrix3d g = m.transpose() * m;
  gemmi::GruberVector gruber(
      std::array<double, 6>{g(0, 0), g(1, 1), g(2, 2), 2 * g(1, 2), 2 * g(0, 2), 2 * g(0, 1)});
  // gemmi compares with an absolute epsilon: relative to the cell's size.
  gruber.niggli_reduce(1e-9 * (g(0, 0) + g(1, 1) + g(2, 2)));
  return gruber.cell_parameters();
}

// Primitive index triples up to 2, one of each pair +-.
std::vector<Eigen::Vector3i> rows() {
  std::vector<Eigen::Vector3i> found;
  for (int u = -2; u <= 2; ++u) {
    for (int v = -2; v <= 2; ++v) {
      for (int w = -2; w <= 2; ++w) {
        if (std::gcd(std::gcd(std::abs(u), std::abs(v)), std::abs(w)) != 1) continue;
        const int first = u != 0 ? u : (v != 0 ? v : w);
        if (first > 0) found.emplace_back(u, v, w);
      }
    }
  }
  return found;
}

}  // namespace

LatticeSymmetry lattice_symmetry(const std::array<double, 6>& cell, double tolerance) {
  const Eigen::Matrix3d direct = cell_matrix(reduced(cell));
  const Eigen::Matrix3d reciprocal = direct.inverse().transpose();
  const std::vector<Eigen::Vector3i> candidates = rows();
  std::vector<Eigen::Vector3d> axes;
  LatticeSymmetry symmetry;
  for (const Eigen::Vector3i& u : candidates) {
    const Eigen::Vector3d along = (direct * u.cast<double>()).normalized();
    double best = 180.0;
    for (const Eigen::Vector3i& h : candidates) {
      const int product = std::abs(u.dot(h));
      if (product != 1 && product != 2) continue;
      const Eigen::Vector3d normal = (reciprocal * h.cast<double>()).normalized();
      const double cosine = std::min(1.0, std::abs(along.dot(normal)));
      best = std::min(best, std::acos(cosine) * degrees);
    }
    if (best <= tolerance) {
      axes.push_back(along);
      symmetry.largest_obliquity = std::max(symmetry.largest_obliquity, best);
    }
  }
  symmetry.twofold_axes = static_cast<int>(axes.size());
  // Three axes at right angles to each other, or three in a plane at 60
  // degrees (the rhombohedral lattice's).
  const auto three_perpendicular = [&] {
    const double right = std::sin(5.0 / degrees);
    for (std::size_t i = 0; i < axes.size(); ++i) {
      for (std::size_t j = i + 1; j < axes.size(); ++j) {
        for (std::size_t k = j + 1; k < axes.size(); ++k) {
          if (std::abs(axes[i].dot(axes[j])) < right && std::abs(axes[i].dot(axes[k])) < right &&
              std::abs(axes[j].dot(axes[k])) < right) {
            return true;
          }
        }
      }
    }
    return false;
  };
  const int n = symmetry.twofold_axes;
  symmetry.system =
      n >= 9   ? LatticeSystem::cubic
      : n >= 7 ? LatticeSystem::hexagonal
      : n >= 5 ? LatticeSystem::tetragonal
      : n >= 3 ? (three_perpendicular() ? LatticeSystem::orthorhombic : LatticeSystem::rhombohedral)
      : n >= 1 ? LatticeSystem::monoclinic
               : LatticeSystem::triclinic;
  return symmetry;
}

}  // namespace tkcell
