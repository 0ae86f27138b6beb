#include "crystal/change_of_basis.hpp"

namespace tkcell {

int determinant(const ChangeOfBasis& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

MetricTensor transformed(const MetricTensor& g, const ChangeOfBasis& m) {
  MetricTensor result{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      double sum = 0.0;
      for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t l = 0; l < 3; ++l) sum += m[i][j] * g[j][l] * m[k][l];
      }
      result[i][k] = sum;
    }
  }
  return result;
}

bool is_signed_permutation(const ChangeOfBasis& m) {
  for (const auto& row : m) {
    int nonzero = 0;
    for (const int entry : row) nonzero += entry != 0;
    if (nonzero != 1) return false;
  }
  return true;  // with determinant +-1, the columns are then distinct too
}

UnitCell cell_in_setting(const UnitCell& cell, const ChangeOfBasis& m) {
  if (m == identity_basis) return cell;
  if (!is_signed_permutation(m)) return unit_cell(parameters_of(transformed(cell.metric, m)));
  // New axis i is s_i times old axis p(i); the angle opposite new axis i
  // is the old one opposite p(i), or its supplement when the other two
  // axes' signs differ.
  std::array<std::size_t, 3> p{};
  std::array<int, 3> s{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      if (m[i][j] != 0) {
        p[i] = j;
        s[i] = m[i][j];
      }
    }
  }
  CellParameters values{};
  std::optional<CellParameters> sd;
  if (cell.sd) sd.emplace();
  for (std::size_t i = 0; i < 3; ++i) {
    const int sign = s[(i + 1) % 3] * s[(i + 2) % 3];
    values[i] = cell.parameters[p[i]];
    values[3 + i] = sign > 0 ? cell.parameters[3 + p[i]] : 180.0 - cell.parameters[3 + p[i]];
    if (sd) {
      (*sd)[i] = (*cell.sd)[p[i]];
      (*sd)[3 + i] = (*cell.sd)[3 + p[i]];
    }
  }
  return unit_cell(values, sd);
}

std::string basis_list(const ChangeOfBasis& m, std::string_view separator) {
  constexpr char axes[] = {'a', 'b', 'c'};
  std::string text;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) text += separator;
    bool first = true;
    for (std::size_t j = 0; j < 3; ++j) {
      if (m[i][j] == 0) continue;
      if (m[i][j] < 0) {
        text += '-';
      } else if (!first) {
        text += '+';
      }
      text += axes[j];
      first = false;
    }
  }
  return text;
}

std::string basis_text(const ChangeOfBasis& m) {
  return "(" + basis_list(m, ", ") + ")";
}

}  // namespace tkcell
