// The XDS reflection-file header reader on arbitrary header bytes.
#include <cstdint>
#include <string_view>

#include "formats/readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tkcell;
  FileNotes notes;
  const auto result =
      formats::read_xds_ascii(std::string_view(reinterpret_cast<const char*>(data), size), notes);
  if (const auto* none = std::get_if<NoCell>(&result); none && none->reason.empty()) {
    __builtin_trap();
  }
  return 0;
}
