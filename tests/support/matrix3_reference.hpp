// Small 3 x 3 matrix routines written for the tests, independent of Eigen
// and of the code under test: products, the cofactor inverse and cyclic
// Jacobi sweeps.
#pragma once

#include <array>
#include <cmath>

namespace tkcell::testing {

using M3 = std::array<std::array<double, 3>, 3>;

inline M3 multiply(const M3& l, const M3& r) {
  M3 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += l[i][k] * r[k][j];
  return p;
}

inline M3 transpose(const M3& m) {
  M3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

inline M3 inverse(const M3& m) {  // by cofactors
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      c[j][i] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
    }
  const double det = m[0][0] * c[0][0] + m[0][1] * c[1][0] + m[0][2] * c[2][0];
  for (auto& row : c)
    for (double& v : row) v /= det;
  return c;
}

// Cyclic Jacobi sweeps on a symmetric matrix: eigenvalues and the columns
// of the eigenvector matrix.
inline void jacobi(M3 a, std::array<double, 3>& values, M3& vectors) {
  vectors = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        M3 r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        r[p][p] = c, r[q][q] = c, r[p][q] = s, r[q][p] = -s;
        a = multiply(transpose(r), multiply(a, r));
        vectors = multiply(vectors, r);
      }
  }
  for (int i = 0; i < 3; ++i) values[i] = a[i][i];
}

}  // namespace tkcell::testing
