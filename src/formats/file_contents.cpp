// Numbers of a processing file in both precisions.
#include "formats/file_contents.hpp"

#include <cmath>

#include "records/real_number.hpp"
#include "text_writing/number_text.hpp"

namespace tkcell {

FileNumber file_number(const RealWithText& read, bool read_doubles) {
  FileNumber number{read.value, read.value};
  // Without this, or with empty text, the double stays the single widened.
  if (read_doubles && !read.text.empty()) {
    parse_real(read.text.data(), read.text.data() + read.text.size(), number.value);
  }
  return number;
}

FileNumber computed_number(double value) {
  if (!std::isfinite(value)) return {value, static_cast<float>(value)};
  // The single is read back from the decimal text, so it is what a file holding those digits would
  // give. A non-finite value skips this and is narrowed directly.
  const std::string text = shortest_text(value);
  FileNumber number{value, 0.0f};
  parse_real(text.data(), text.data() + text.size(), number.single);
  return number;
}

}  // namespace tkcell
