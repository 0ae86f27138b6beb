// Fixed-length, blank-padded texts as the records carry them, and the three
// helpers that every record of the program is built or compared with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tkcell {

// A text of fixed length: a std::string whose size is its declared length.
inline std::string blank_text(std::size_t length) {
  return std::string(length, ' ');
}

// The value without its trailing blanks (byte 32 only; tabs and others stay).
std::string_view f_trim(std::string_view value) noexcept;

// The value copied into a text of length `length`: cut or blank-padded.
std::string f_scmov(std::string_view value, std::size_t length);

// Copies the value into an existing fixed-length text, cut or blank-padded.
void f_scmov_into(std::string_view value, std::string& text);

// Compares as if the shorter text were blank-padded to the longer one. Bytes
// compare unsigned; the result is 0 when equal, else the difference of the
// first differing bytes.
int f_ccomp(std::string_view a, std::string_view b) noexcept;

}  // namespace tkcell
