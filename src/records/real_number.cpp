// Builds a canonical decimal (at most 10 significant digits and a plain
// exponent) and lets std::from_chars round it correctly.
#include "records/real_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tkcell {

namespace {

constexpr int significant_digits_kept = 10;
// Enough digits to round any decimal text to the nearest double.
constexpr int exact_digits_kept = 800;
// Exponents are saturated here: far beyond any single-precision value, far
// from overflowing the arithmetic below.
constexpr long exponent_limit = 100000;

bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// Reads an optionally signed integer exponent at `p`; returns nullptr when
// there are no digits.
const char* read_exponent(const char* p, const char* last, long& exponent) noexcept {
  bool negative = false;
  if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == last || !is_digit(*p)) return nullptr;
  long magnitude = 0;
  while (p < last && is_digit(*p)) {
    if (magnitude < exponent_limit) magnitude = magnitude * 10 + (*p - '0');
    ++p;
  }
  exponent = negative ? -magnitude : magnitude;
  return p;
}

// The token grammar is the same for both precisions; only how many
// significant digits count differs.
template <typename Real, int kept_limit>
ParseRealResult parse_real_as(const char* first, const char* last, Real& value) noexcept {
  const char* p = first;
  bool negative = false;
  if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';

  char digits[kept_limit];
  int kept = 0;
  long dropped_integer_digits = 0;  // integer digits beyond the kept ones, taken as zeros
  long fraction_digits_kept = 0;    // kept digits that stand after the decimal point
  bool any_digit = false;
  bool after_point = false;
  for (; p < last; ++p) {
    if (is_digit(*p)) {
      any_digit = true;
      if (kept == 0 && *p == '0') {
        if (after_point) ++fraction_digits_kept;  // leading zero of the fraction: scales only
        continue;
      }
      if (kept < kept_limit) {
        digits[kept++] = *p;
        if (after_point) ++fraction_digits_kept;
      } else if (!after_point) {
        ++dropped_integer_digits;
      }
    } else if (*p == '.' && !after_point) {
      after_point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return {first, std::errc::invalid_argument};

  long exponent = 0;
  if (p < last) {
    const char c = *p;
    const bool letter = c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q';
    if (letter || c == '+' || c == '-') {
      if (const char* end = read_exponent(letter ? p + 1 : p, last, exponent)) p = end;
    }
  }

  if (kept == 0) {
    value = negative ? Real(-0.0) : Real(0.0);
    return {p, std::errc{}};
  }
  // value = digits x 10^scale, digits read as an integer
  const long scale = exponent + dropped_integer_digits - fraction_digits_kept;
  char canonical[kept_limit + 16];
  char* out = canonical;
  for (int i = 0; i < kept; ++i) *out++ = digits[i];
  *out++ = 'e';
  const auto [exp_end, exp_ec] = std::to_chars(out, canonical + sizeof canonical, scale);
  (void)exp_ec;  // cannot fail: the buffer holds any long
  Real magnitude = 0;
  const auto [conv_end, conv_ec] = std::from_chars(canonical, exp_end, magnitude);
  (void)conv_end;
  if (conv_ec == std::errc::result_out_of_range) {
    // The leading digit's power of ten tells overflow from underflow.
    magnitude = scale + kept > 0 ? std::numeric_limits<Real>::infinity() : Real(0);
  }
  value = negative ? -magnitude : magnitude;
  return {p, std::errc{}};
}

}  // namespace

ParseRealResult parse_real(const char* first, const char* last, float& value) noexcept {
  return parse_real_as<float, significant_digits_kept>(first, last, value);
}

ParseRealResult parse_real(const char* first, const char* last, double& value) noexcept {
  return parse_real_as<double, exact_digits_kept>(first, last, value);
}

}  // namespace tkcell
