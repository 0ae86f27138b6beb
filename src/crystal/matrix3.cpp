#include "crystal/matrix3.hpp"

#include <cmath>

namespace tkcell {

double frobenius(const Matrix3& m) {
  double sum = 0.0;
  for (const auto& row : m) {
    for (const double value : row) sum += value * value;
  }
  return std::sqrt(sum);
}

double relative_distance(const Matrix3& g, const Matrix3& h) {
  Matrix3 difference{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) difference[i][j] = g[i][j] - h[i][j];
  }
  return frobenius(difference) / frobenius(h);
}

}  // namespace tkcell
