// XDS CORRECT.LP: the refined cell, its uncertainties and the mosaicity from
// labelled lines. The UNIT_CELL_CONSTANTS= lines hold the input or the
// INTEGRATE cell and are never read. Each label is matched on its own, as
// older files print them in another order.
#include "formats/readers.hpp"

namespace tkcell::formats {

namespace {

constexpr std::string_view cell_label = " UNIT CELL PARAMETERS";
constexpr std::string_view esd_label = " E.S.D. OF CELL PARAMETERS";
constexpr std::string_view mosaicity_label = " CRYSTAL MOSAICITY (DEGREES)";
// The first line of a CORRECT.LP: " ***** CORRECT ***** (VERSION ...".
constexpr std::string_view correct_header = "***** CORRECT *****";
constexpr std::size_t header_reach = 1024;

}  // namespace

FormatResult read_xds_correct(const TextFile& file, FileNotes& notes) {
  const std::optional<Line> cell_line = first_line_starting(file.bytes, cell_label);
  if (!cell_line) {
    // CORRECT's own header near the top, and no refined cell: a run that
    // stopped, whose explanations ("cell axes could become necessary") other
    // readers must not take for a cell.
    if (file.bytes.substr(0, header_reach).find(correct_header) != std::string_view::npos) {
      return NoCell{"has no refined cell (no" + std::string(cell_label) +
                    " line): CORRECT did not finish?"};
    }
    return FormatResult::not_this_format();
  }
  FileContents contents;
  contents.format = "xds-correct";
  auto cell = read_cell(*cell_line, cell_line->text.substr(cell_label.size()));
  if (NoCell* unreadable = std::get_if<NoCell>(&cell)) return std::move(*unreadable);
  contents.cell = std::get<CellNumbers>(cell);
  if (const std::optional<Line> esd_line = first_line_starting(file.bytes, esd_label)) {
    if (const auto numbers = optional_numbers(*esd_line, esd_line->text.substr(esd_label.size()), 6,
                                              "uncertainties", notes)) {
      contents.cell_sd = double_values(*numbers);
    }
  }
  if (const std::optional<Line> line = first_line_starting(file.bytes, mosaicity_label)) {
    read_mosaicity(*line, line->text.substr(mosaicity_label.size()), contents, notes);
  }
  return contents;
}

}  // namespace tkcell::formats
