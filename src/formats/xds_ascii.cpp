// XDS_ASCII.HKL and INTEGRATE.HKL: the header's !UNIT_CELL_CONSTANTS= (in
// column 1, not the "! ISET=" lines of a scaled file) and the mosaicity from
// !REFLECTING_RANGE_E.S.D.=. The reflections after !END_OF_HEADER are never
// read: these files reach gigabytes.
#include "formats/readers.hpp"

namespace tkcell::formats {

namespace {

constexpr std::string_view cell_label = "!UNIT_CELL_CONSTANTS=";
constexpr std::string_view mosaicity_label = "!REFLECTING_RANGE_E.S.D.=";

}  // namespace

bool looks_like_xds_ascii(std::string_view first_bytes) {
  return first_bytes.starts_with("!FORMAT=XDS_ASCII") ||
         first_bytes.starts_with("!OUTPUT_FILE=INTEGRATE.HKL");
}

CellOrReason read_xds_ascii(std::string_view header_bytes, FileNotes& notes) {
  const std::optional<Line> cell_line = first_line_starting(header_bytes, cell_label);
  if (!cell_line) return NoCell{"is an XDS reflection file without !UNIT_CELL_CONSTANTS="};
  FileContents contents;
  contents.format = "xds-ascii";
  auto cell = read_cell(*cell_line, cell_line->text.substr(cell_label.size()));
  if (NoCell* unreadable = std::get_if<NoCell>(&cell)) return std::move(*unreadable);
  contents.cell = std::get<CellNumbers>(cell);
  if (const std::optional<Line> line = first_line_starting(header_bytes, mosaicity_label)) {
    read_mosaicity(*line, line->text.substr(mosaicity_label.size()), contents, notes);
  }
  return contents;
}

}  // namespace tkcell::formats
