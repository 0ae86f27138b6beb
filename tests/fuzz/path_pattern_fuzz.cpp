// --temperature-from patterns from arbitrary bytes: a pattern the check lets
// through must compile or be refused by the library, and match paths of the
// longest length a buffer file keeps in bounded time (libFuzzer's -timeout
// catches one that does not); the check itself must never crash.
#include <cstdint>
#include <regex>
#include <string>

#include "cli/path_pattern.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string pattern(reinterpret_cast<const char*>(data), size);
  if (tkcell::unbounded_pattern(pattern)) return 0;
  std::regex expression;
  try {
    expression = std::regex(pattern);
  } catch (const std::regex_error&) {
    return 0;
  }
  // Paths of 64 characters that patterns of repeated letters and digits
  // would backtrack on.
  for (const char c : {'a', '1', '(', '.'}) {
    const std::string path = std::string(63, c) + "!";
    std::smatch match;
    try {
      std::regex_search(path, match, expression);
    } catch (const std::regex_error&) {
      // The library's own complexity limit: an answer, not a hang.
    }
  }
  return 0;
}
