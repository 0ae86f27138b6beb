/*
 * Builds one CSV record in two steps: text and numbers first become finished fields, then
 * csv_record joins them exactly as given. The join does no quoting, so text that may hold a comma
 * must pass through csv_text first.
 */
#include "text_writing/csv_fields.hpp"

#include <cmath>

#include "text_writing/number_text.hpp"

namespace tkcell {

std::string csv_text(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled, so a"b comes out as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csv_number(double value) {
  // An undefined value (a cell that cannot exist has no volume) is empty.
  if (!std::isfinite(value)) return {};
  return shortest_text(value);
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
