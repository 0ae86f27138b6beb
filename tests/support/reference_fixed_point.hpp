// A plain, slow rendering of the fixed-point field from the exact decimal
// value of the float, written separately from the product's renderer: the
// independent answer for differential tests.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace tkcell::testing {

inline std::string reference_fixed_point(float x, int w, int d) {
  const auto stars = [w] { return std::string(static_cast<std::size_t>(w), '*'); };
  const auto right = [&](const std::string& text) {
    return static_cast<int>(text.size()) > w
               ? stars()
               : std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
  };
  const bool negative = std::signbit(x);
  if (std::isnan(x) || std::isinf(x)) {
    std::string text = std::string(negative ? "-" : "") + (std::isnan(x) ? "NaN" : "Inf");
    return static_cast<int>(text.size()) > w
               ? stars()
               : text + std::string(static_cast<std::size_t>(w) - text.size(), ' ');
  }
  if (x == 0.0f) {
    if (w < d + 1) return stars();
    return right((w > d + 1 ? "0." : ".") + std::string(static_cast<std::size_t>(d), '0'));
  }
  // Exact value as integer digits and 160 fraction digits (floats need at most 149).
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<double>(x)),
                                 std::chars_format::fixed, 160)
                       .ptr;
  std::string all(buffer, end);
  const std::size_t point_at = all.find('.');
  std::string digits = all.substr(0, point_at) + all.substr(point_at + 1);
  long point = static_cast<long>(point_at);  // digits before the point
  while (!digits.empty() && digits[0] == '0') {
    digits.erase(0, 1);
    --point;
  }
  long keep = std::min<long>(9, point + d);
  std::string kept;
  if (keep >= 0) {
    kept = digits.substr(0, static_cast<std::size_t>(keep));
    kept.resize(static_cast<std::size_t>(keep), '0');
    if (static_cast<std::size_t>(keep) < digits.size() &&
        digits[static_cast<std::size_t>(keep)] >= '5') {
      long i = keep - 1;
      while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
        kept[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        ++kept[static_cast<std::size_t>(i)];
      } else {
        kept.insert(kept.begin(), '1');
        ++point;
        keep = std::min<long>(keep + 1, 9);
        kept.resize(static_cast<std::size_t>(keep));
      }
    }
  }
  const bool shows = point > 0 || -point < d;
  const std::string sign = negative && shows ? "-" : "";
  if (point > 0) {
    if (static_cast<long>(sign.size()) + point + d + 1 > w) return stars();
    kept.resize(static_cast<std::size_t>(point + d), '0');
    return right(sign + kept.substr(0, static_cast<std::size_t>(point)) + "." +
                 kept.substr(static_cast<std::size_t>(point)));
  }
  const long needed = static_cast<long>(sign.size()) + d + 1;
  if (w < needed) return stars();
  std::string decimals;
  if (-point < d) {
    decimals = std::string(static_cast<std::size_t>(-point), '0') + kept;
    decimals.resize(static_cast<std::size_t>(d), '0');
  } else {
    decimals = std::string(static_cast<std::size_t>(d), '0');
  }
  return right(sign + (w > needed ? "0." : ".") + decimals);
}

}  // namespace tkcell::testing
