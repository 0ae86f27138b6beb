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

namespace {

// An uncertainty rounded as crystallographers round it: the place of its
// last kept digit, 10^place, and its digits in units of that place: two
// when they are 10 to 19 (0.096 is 0.10).
struct RoundedSd {
  int place = 0;
  double digits = 0.0;
};

RoundedSd rounded_sd(double sd) {
  RoundedSd rounded{static_cast<int>(std::floor(std::log10(sd))), 0.0};
  rounded.digits = std::round(sd / std::pow(10.0, rounded.place - 1));
  if (rounded.digits >= 10.0 && rounded.digits <= 19.0) {
    --rounded.place;
  } else {
    rounded.digits = std::round(sd / std::pow(10.0, rounded.place));
  }
  return rounded;
}

// At the ends of the double range (a subnormal sd) the powers of ten
// overflow or vanish and the digits are inf: the value then stands alone,
// as without an uncertainty.
bool representable(const RoundedSd& rounded) {
  return std::isfinite(rounded.digits) && rounded.digits >= 1.0 &&
         std::isfinite(std::pow(10.0, rounded.place)) && std::pow(10.0, rounded.place) > 0.0;
}

// No uncertainty, 0 (fixed by symmetry), or one at the rounding noise of a
// double (a fit through exact points): the value stands alone.
bool without_sd(double value, std::optional<double> sd) {
  return !sd || !std::isfinite(*sd) || *sd <= std::fabs(value) * 1e-10;
}

std::string with_exponent(double value, const RoundedSd& sd, double magnitude) {
  const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  const int decimals = std::max(0, exponent - sd.place);
  const double scale = std::pow(10.0, exponent);
  if (!(scale > 0.0) || !std::isfinite(value / scale)) return significant_text(value, 10);
  return fixed_text(value / scale, decimals) + "(" + fixed_text(sd.digits, 0) + ")e" +
         std::to_string(exponent);
}

}  // namespace

std::string value_with_sd_exponent(double value, std::optional<double> sd) {
  if (!std::isfinite(value)) return "";
  if (without_sd(value, sd)) return significant_text(value, 10);
  const RoundedSd rounded = rounded_sd(*sd);
  if (!representable(rounded)) return significant_text(value, 10);
  return with_exponent(value, rounded,
                       std::max(std::fabs(value), rounded.digits * std::pow(10.0, rounded.place)));
}

std::string value_with_sd(double value, std::optional<double> sd) {
  if (!std::isfinite(value)) return "";
  // The value alone, to ten digits, as a file states it.
  if (without_sd(value, sd)) return significant_text(value, 10);
  const RoundedSd rounded = rounded_sd(*sd);
  if (!representable(rounded)) return significant_text(value, 10);
  const auto [place, digits] = rounded;
  const double magnitude = std::max(std::fabs(value), digits * std::pow(10.0, place));
  if (place >= 0 && magnitude < 1e6) {
    // Whole units: the uncertainty as an integer in units.
    return fixed_text(value, 0) + "(" + integer_text(*sd) + ")";
  }
  if (place < 0 && place >= -5 && magnitude < 1e6) {
    return fixed_text(value, -place) + "(" + fixed_text(digits, 0) + ")";
  }
  return with_exponent(value, {place, digits}, magnitude);
}

std::string significant_text(double value, int digits) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  if (ec != std::errc()) return "?";
  return std::string(text, end);
}

}  // namespace tkcell
