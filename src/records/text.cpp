// Text helpers on fixed-length blank-padded texts.
#include "records/text.hpp"

#include <algorithm>

namespace tkcell {

std::string_view f_trim(std::string_view value) noexcept {
  std::size_t length = value.size();
  while (length > 0 && value[length - 1] == ' ') --length;
  return value.substr(0, length);
}

std::string f_scmov(std::string_view value, std::size_t length) {
  std::string text(length, ' ');
  value.copy(text.data(), std::min(length, value.size()));
  return text;
}

void f_scmov_into(std::string_view value, std::string& text) {
  const std::size_t kept = std::min(text.size(), value.size());
  std::copy_n(value.data(), kept, text.data());
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(kept), text.end(), ' ');
}

int f_ccomp(std::string_view a, std::string_view b) noexcept {
  const std::size_t longest = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < longest; ++i) {
    const int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca - cb;
  }
  return 0;
}

}  // namespace tkcell
