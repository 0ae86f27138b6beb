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

std::variant<FileContents, NoCell> read_xds_ascii(std::string_view header_bytes, FileNotes& notes) {
  const std::vector<Line> lines = lines_of(header_bytes);
  const std::optional<Line> cell_line = first_line_starting(lines, cell_label);
  if (!cell_line) return NoCell{"is an XDS reflection file without !UNIT_CELL_CONSTANTS="};
  const NumbersOrProblem cell = read_numbers(cell_line->text.substr(cell_label.size()), 6);
  if (const std::string* problem = std::get_if<std::string>(&cell)) {
    return unreadable_line(*cell_line, *problem);
  }
  FileContents contents;
  contents.format = "xds-ascii";
  set_cell(contents, std::get<std::vector<FileNumber>>(cell));
  if (const std::optional<Line> line = first_line_starting(lines, mosaicity_label)) {
    if (const auto numbers = optional_numbers(*line, line->text.substr(mosaicity_label.size()), 1,
                                              "mosaicity", notes)) {
      contents.mosaicity = numbers->front();
    }
  }
  return contents;
}

}  // namespace tkcell::formats
