// AIMLESS logs: "Average unit cell:" and "Average mosaicity:" from the last
// summary block, which the log prints after the per-run tables.
#include "formats/readers.hpp"

namespace tkcell::formats {

namespace {

constexpr std::string_view cell_label = "Average unit cell:";
constexpr std::string_view mosaicity_label = "Average mosaicity:";

std::string_view after(std::string_view text, std::string_view label) {
  return text.substr(text.find(label) + label.size());
}

}  // namespace

FormatResult read_aimless_log(const TextFile& file, FileNotes& notes) {
  const std::optional<Line> cell_line = last_line_holding(file.bytes, cell_label);
  if (!cell_line) return FormatResult::not_this_format();
  FileContents contents;
  contents.format = "aimless";
  auto cell = read_cell(*cell_line, after(cell_line->text, cell_label));
  if (NoCell* unreadable = std::get_if<NoCell>(&cell)) return std::move(*unreadable);
  contents.cell = std::get<CellNumbers>(cell);
  if (const std::optional<Line> line = last_line_holding(file.bytes, mosaicity_label)) {
    read_mosaicity(*line, after(line->text, mosaicity_label), contents, notes);
  }
  return contents;
}

}  // namespace tkcell::formats
