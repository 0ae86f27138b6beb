#include "cli/messages.hpp"

#include <cstdio>
#include <string>

namespace tkcell {

void Messages::line(std::string_view text) {
  std::string whole = "tkcell: ";
  whole += text;
  whole += '\n';
  // Standard error is unbuffered: one write per line keeps lines whole.
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

void Messages::warning(std::string_view text) {
  ++warnings_;
  line("warning: " + std::string(text));
}

std::string at_buffer_line(std::string_view buffer_file, long line) {
  return std::string(buffer_file) + ", line " + std::to_string(line) + ": ";
}

}  // namespace tkcell
