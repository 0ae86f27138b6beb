// Numbers of a processing file in both precisions.
#include <charconv>
#include <cmath>
#include <string>

#include "records/real_number.hpp"
#include "series/observation.hpp"

namespace tkcell {

FileNumber file_number(std::string_view text) {
  FileNumber number;
  if (text.empty()) return number;
  const char* const first = text.data();
  const char* const last = first + text.size();
  parse_real(first, last, number.exact);
  parse_real(first, last, number.single);
  return number;
}

FileNumber file_number(std::string_view text, float single) {
  FileNumber number{0.0, single};
  if (!text.empty()) parse_real(text.data(), text.data() + text.size(), number.exact);
  return number;
}

FileNumber computed_number(double value) {
  if (!std::isfinite(value)) return {value, static_cast<float>(value)};
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;  // 32 characters hold any double
  FileNumber number = file_number(std::string_view(text, static_cast<std::size_t>(end - text)));
  number.exact = value;
  return number;
}

}  // namespace tkcell
