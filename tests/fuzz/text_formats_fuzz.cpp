// Every text reader on arbitrary bytes: it must give a cell that names its
// format, or a reason in words, and never crash, hang or read outside the
// text.
#include <cstdint>
#include <string_view>

#include "formats/readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tkcell;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FileNotes notes;
  const auto result = formats::read_text_formats(formats::TextFile{"fuzz", bytes}, notes);
  if (const auto* contents = std::get_if<FileContents>(&result)) {
    if (contents->format.empty()) __builtin_trap();
  } else if (std::get<NoCell>(result).reason.empty()) {
    __builtin_trap();
  }
  return 0;
}
