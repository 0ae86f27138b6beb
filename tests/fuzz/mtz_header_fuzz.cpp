// The MTZ header reader on arbitrary bytes behind the "MTZ " mark: header
// positions anywhere (or nowhere), either byte order, any records.
#include <cstdint>
#include <string>

#include "formats/readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tkcell;
  const std::string bytes = "MTZ " + std::string(reinterpret_cast<const char*>(data), size);
  const auto result = formats::read_mtz(std::string_view(bytes));
  if (const auto* none = std::get_if<NoCell>(&result); none && none->reason.empty()) {
    __builtin_trap();
  }
  return 0;
}
