#include "text_writing/number_text.hpp"

#include <charconv>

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

std::string significant_text(double value, int digits) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  if (ec != std::errc()) return "?";
  return std::string(text, end);
}

}  // namespace tkcell
