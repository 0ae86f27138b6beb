// DENZO .x files through the block scanner.
#include <array>
#include <charconv>

#include "input/x_file_scanner.hpp"
#include "series/entry_file_reader.hpp"

namespace tkcell {

std::string below_threshold_reason(const FileNumber& a) {
  char text[32];
  // As the table has it: the shortest text of the single-precision value.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, a.single);
  (void)ec;
  return "has cell edge a = " + std::string(text, end) + ", below 0.0001";
}

std::variant<FileContents, NoCell> DenzoReader::read(InputFile file, FileNotes& /*notes*/) {
  XFile x_file(std::move(file), scan_block_);
  return read_denzo(x_file, exact_values());
}

std::variant<FileContents, NoCell> read_denzo(XFile& x_file, bool exact_values) {
  std::array<RealWithText, 6> cell;
  recherche_unit_cell(x_file, cell);
  if (!x_file.first_line(XLabel::unit_cell).found) return NoCell{"has no unit cell line"};
  FileContents contents;
  contents.format = "denzo";
  for (std::size_t i = 0; i < cell.size(); ++i) {
    contents.cell[i] = file_number(cell[i], exact_values);  // a value left out stays 0
  }
  // The mosaicity line is read only for an entry the skip rule keeps: a
  // faulty one in a skipped file must not end the run.
  if (below_skip_threshold(contents.cell[0].single)) {
    return NoCell{below_threshold_reason(contents.cell[0])};
  }
  RealWithText mosaicity;
  recherche_mosaicite(x_file, mosaicity);
  if (!mosaicity.text.empty()) {
    contents.mosaicity = file_number(mosaicity, exact_values);
  }
  return contents;
}

}  // namespace tkcell
