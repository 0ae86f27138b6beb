// DENZO .x files through the block scanner.
#include <array>

#include "formats/entry_file_reader.hpp"
#include "input/x_file_scanner.hpp"
#include "text_writing/number_text.hpp"

namespace tkcell {

std::string below_threshold_reason(const FileNumber& a) {
  // As the table has it: the shortest text of the single-precision value.
  return "has cell edge a = " + shortest_text(a.single) + ", below 0.0001";
}

CellOrReason DenzoReader::read(InputFile file, FileNotes& /*notes*/) {
  XFile x_file(std::move(file), scan_block_);
  return read_denzo(x_file, read_doubles());
}

CellOrReason read_denzo(XFile& x_file, bool read_doubles) {
  std::array<RealWithText, 6> cell;
  recherche_unit_cell(x_file, cell);
  if (!x_file.first_line(XLabel::unit_cell).found) return NoCell{"has no unit cell line"};
  FileContents contents;
  contents.format = "denzo";
  for (std::size_t i = 0; i < cell.size(); ++i) {
    contents.cell[i] = file_number(cell[i], read_doubles);  // a value left out stays 0
  }
  // The mosaicity line is read only for an entry the skip rule keeps: a
  // faulty one in a skipped file must not end the run.
  if (below_skip_threshold(contents.cell[0].single)) {
    return NoCell{below_threshold_reason(contents.cell[0])};
  }
  RealWithText mosaicity;
  recherche_mosaicite(x_file, mosaicity);
  if (!mosaicity.text.empty()) {
    contents.mosaicity = file_number(mosaicity, read_doubles);
  }
  return contents;
}

}  // namespace tkcell
