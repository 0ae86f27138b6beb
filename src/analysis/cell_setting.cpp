#include "analysis/cell_setting.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace tkcell {

namespace {

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

double cosine(double degrees) {
  if (degrees == 90.0) return 0.0;  // exactly, as for the volume
  return std::cos(degrees / degrees_per_radian);
}

int determinant(const ChangeOfBasis& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Every change of basis with entries -1, 0, 1 and determinant +1, the
// identity first.
std::vector<ChangeOfBasis> unimodular_bases() {
  std::vector<ChangeOfBasis> bases{identity_basis};
  for (int code = 0; code < 19683; ++code) {
    ChangeOfBasis m{};
    int rest = code;
    for (auto& row : m) {
      for (int& entry : row) {
        entry = rest % 3 - 1;
        rest /= 3;
      }
    }
    if (determinant(m) == 1 && m != identity_basis) bases.push_back(m);
  }
  return bases;
}

double frobenius(const MetricTensor& g) {
  double sum = 0.0;
  for (const auto& row : g) {
    for (const double value : row) sum += value * value;
  }
  return std::sqrt(sum);
}

}  // namespace

MetricTensor metric_tensor(const std::array<double, 6>& cell) {
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ab = a * b * cosine(cell[5]), ac = a * c * cosine(cell[4]),
               bc = b * c * cosine(cell[3]);
  return {{{a * a, ab, ac}, {ab, b * b, bc}, {ac, bc, c * c}}};
}

double relative_distance(const MetricTensor& g, const MetricTensor& h) {
  MetricTensor difference{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) difference[i][j] = g[i][j] - h[i][j];
  }
  return frobenius(difference) / frobenius(h);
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

namespace {

// Of two changes of basis that fit equally well (a and b swapped needs one
// axis reversed: (b, a, -c) or (b, -a, c)), the one with fewer reversed axes,
// and those as late as possible: the lower the better.
int reversal_weight(const ChangeOfBasis& m) {
  int count = 0, place = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    for (const int entry : m[i]) {
      if (entry < 0) {
        ++count;
        place += i == 0 ? 9 : i == 1 ? 3 : 1;
      }
    }
  }
  return count * 100 + place;
}

}  // namespace

SettingMatch match_setting(const MetricTensor& cell, const MetricTensor& reference) {
  static const std::vector<ChangeOfBasis> bases = unimodular_bases();
  // Distances this close are equal but for rounding.
  constexpr double tie = 1e-12;
  SettingMatch best;
  best.identity_distance = relative_distance(cell, reference);
  best.distance = best.identity_distance;
  for (const ChangeOfBasis& m : bases) {
    const double distance = relative_distance(transformed(cell, m), reference);
    const bool better = distance < best.distance - tie ||
                        (distance <= best.distance + tie && best.basis != identity_basis &&
                         reversal_weight(m) < reversal_weight(best.basis));
    if (better) {
      best.distance = distance;
      best.basis = m;
    }
  }
  if (!(best.distance < 0.1 * best.identity_distance)) {
    best.basis = identity_basis;
    best.distance = best.identity_distance;
  }
  return best;
}

bool is_signed_permutation(const ChangeOfBasis& m) {
  for (const auto& row : m) {
    int nonzero = 0;
    for (const int entry : row) nonzero += entry != 0;
    if (nonzero != 1) return false;
  }
  return true;  // with determinant +-1, the columns are then distinct too
}

CellWithUncertainty cell_in_setting(const CellWithUncertainty& cell, const ChangeOfBasis& m) {
  if (m == identity_basis) return cell;
  std::array<double, 6> values{};
  std::optional<std::array<double, 6>> sd;
  if (is_signed_permutation(m)) {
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
    if (cell.sd) sd.emplace();
    for (std::size_t i = 0; i < 3; ++i) {
      const int sign = s[(i + 1) % 3] * s[(i + 2) % 3];
      values[i] = cell.cell[p[i]];
      values[3 + i] = sign > 0 ? cell.cell[3 + p[i]] : 180.0 - cell.cell[3 + p[i]];
      if (sd) {
        (*sd)[i] = (*cell.sd)[p[i]];
        (*sd)[3 + i] = (*cell.sd)[3 + p[i]];
      }
    }
  } else {
    const MetricTensor g = transformed(metric_tensor(cell.cell), m);
    for (std::size_t i = 0; i < 3; ++i) values[i] = std::sqrt(g[i][i]);
    values[3] = std::acos(g[1][2] / (values[1] * values[2])) * degrees_per_radian;
    values[4] = std::acos(g[0][2] / (values[0] * values[2])) * degrees_per_radian;
    values[5] = std::acos(g[0][1] / (values[0] * values[1])) * degrees_per_radian;
  }
  return cell_with_uncertainty(values, sd);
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
