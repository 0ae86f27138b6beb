// The DIALS experiment-list reader on arbitrary bytes, with the marks that
// make it parse the JSON put in front.
#include <cstdint>
#include <string>

#include "formats/readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tkcell;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.find("\"ExperimentList\"") == std::string::npos) {
    bytes = "{\"__id__\": \"ExperimentList\", " + bytes;
  }
  FileNotes notes;
  formats::FormatResult result = formats::read_dials_expt(formats::TextFile{"fuzz", bytes}, notes);
  if (result.is_this_format()) {
    const CellOrReason reading = std::move(result).take();
    if (const auto* none = std::get_if<NoCell>(&reading); none && none->reason.empty()) {
      __builtin_trap();
    }
  }
  return 0;
}
