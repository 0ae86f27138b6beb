// Conversion of a free-form real token to single precision. Shaped like
// std::from_chars: no throw, no allocation, returns where it stopped.
#pragma once

#include <system_error>

namespace tkcell {

struct ParseRealResult {
  const char* ptr;  // first character not part of the number
  std::errc ec;     // std::errc{} on success, invalid_argument when no number starts here
};

// Accepts an optional sign, digits with an optional decimal point (at least
// one digit), then an optional exponent: E, D or Q in either case with an
// optionally signed integer, or a sign directly followed by digits (1.2+2 is
// 120). Only the first 10 significant digits count, later ones are taken as
// zeros; the value is then rounded to the nearest single-precision number,
// ties to even. Beyond the single-precision range the value is an infinity of
// its sign, below it a zero of its sign. An exponent letter or sign without
// digits after it is not part of the number: `ptr` stops before it.
ParseRealResult parse_real(const char* first, const char* last, float& value) noexcept;

// The same token read as the nearest double, every significant digit counting
// (up to 800, far more than any double needs): the value the file states.
ParseRealResult parse_real(const char* first, const char* last, double& value) noexcept;

}  // namespace tkcell
