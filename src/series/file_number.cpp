// Numbers of a processing file in both precisions, and the cell they make.
#include <charconv>
#include <cmath>
#include <string>

#include "records/real_number.hpp"
#include "series/observation.hpp"

namespace tkcell {

// Both precisions start from the value already read; only with exact_values and a text that is not
// empty is that text parsed again, into exact. Without a text, exact stays at the value read.
FileNumber file_number(const RealWithText& read, bool exact_values) {
  FileNumber number{read.value, read.value};
  if (exact_values && !read.text.empty()) {
    parse_real(read.text.data(), read.text.data() + read.text.size(), number.exact);
  }
  return number;
}

std::array<double, 6> exact_cell(const FileContents& contents) {
  std::array<double, 6> cell{};
  for (std::size_t i = 0; i < cell.size(); ++i) cell[i] = contents.cell[i].exact;
  return cell;
}

std::optional<double> cell_sd(const FileContents& contents, std::size_t i) {
  if (!contents.cell_sd) return std::nullopt;
  return (*contents.cell_sd)[i];
}

// The single is parsed from the shortest text that reads back as the same double, not cast from
// the double. Inf and NaN skip the text and are cast.
FileNumber computed_number(double value) {
  if (!std::isfinite(value)) return {value, static_cast<float>(value)};
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;  // 32 characters hold any double
  FileNumber number{value, 0.0f};
  parse_real(text, end, number.single);
  return number;
}

}  // namespace tkcell
