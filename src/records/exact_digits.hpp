// The leading decimal digits of a single-precision value, exactly: no
// rounding anywhere, so that the fixed-point field can round them itself.
#pragma once

namespace tkcell {

inline constexpr int exact_digit_count = 10;

struct ExactDigits {
  // The first 10 significant digits of |x|, cut (not rounded); zeros after
  // the end of a shorter expansion.
  char digits[exact_digit_count];
  // Digits before the decimal point: |x| = 0.d1d2d3... x 10^point.
  int point;
};

// x must be finite and non-zero.
ExactDigits exact_leading_digits(float x) noexcept;

}  // namespace tkcell
