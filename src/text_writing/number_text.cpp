#include "text_writing/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tkcell {

std::string shortest_text(double value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;  // 32 characters hold any double
  return std::string(text, end);
}

std::string shortest_text(float value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;
  return std::string(text, end);
}

std::string fixed_text(double value, int decimals) {
  // 309 digits before the point at most, and the decimals asked for.
  char text[400];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "?";
  return std::string(text, end);
}

namespace {

// The digits of `value` rounded to an integer, for the parentheses.
std::string integer_text(double value) {
  return fixed_text(std::round(value), 0);
}

}  // namespace

std::string value_with_sd(double value, std::optional<double> sd) {
  if (!std::isfinite(value)) return "";
  // No uncertainty, 0 (fixed by symmetry), or one at the rounding noise of a
  // double (a fit through exact points): the value alone, to ten digits, as
  // a file states it.
  if (!sd || !std::isfinite(*sd) || *sd <= std::fabs(value) * 1e-10) {
    return significant_text(value, 10);
  }
  // The place of the uncertainty's last kept digit, 10^place, and its digits
  // in units of that place: two when they are 10 to 19 (0.096 is 0.10).
  int place = static_cast<int>(std::floor(std::log10(*sd)));
  double digits = std::round(*sd / std::pow(10.0, place - 1));
  if (digits >= 10.0 && digits <= 19.0) {
    --place;
  } else {
    digits = std::round(*sd / std::pow(10.0, place));
  }
  const double magnitude = std::max(std::fabs(value), digits * std::pow(10.0, place));
  if (place >= 0 && magnitude < 1e6) {
    // Whole units: the uncertainty as an integer in units.
    return fixed_text(value, 0) + "(" + integer_text(*sd) + ")";
  }
  if (place < 0 && place >= -5 && magnitude < 1e6) {
    return fixed_text(value, -place) + "(" + fixed_text(digits, 0) + ")";
  }
  const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  const int decimals = std::max(0, exponent - place);
  const double scale = std::pow(10.0, exponent);
  return fixed_text(value / scale, decimals) + "(" + fixed_text(digits, 0) + ")e" +
         std::to_string(exponent);
}

std::string significant_text(double value, int digits) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  if (ec != std::errc()) return "?";
  return std::string(text, end);
}

}  // namespace tkcell
