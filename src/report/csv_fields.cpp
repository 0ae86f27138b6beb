#include "report/csv_fields.hpp"

#include <charconv>

namespace tkcell {

std::string csv_text(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csv_number(double value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;  // 32 characters hold any double
  return std::string(text, end);
}

std::string csv_number(const std::optional<double>& value) {
  return value ? csv_number(*value) : std::string();
}

std::string csv_record(std::initializer_list<std::string_view> fields) {
  std::string record;
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) record += ',';
    record += field;
    first = false;
  }
  return record;
}

}  // namespace tkcell
