// The block scanner on arbitrary bytes and read sizes, against the plain
// line-by-line reader of the tests: same first lines, same line numbers, same
// values or the same fault.
#include <cstdint>
#include <vector>

#include "input/x_file_scanner.hpp"
#include "memory_file.hpp"
#include "support/reference_scanner.hpp"

namespace {

void same_line(tkcell::XFile& x_file, tkcell::XLabel label,
               const tkcell::testing::ReferenceLine& want) {
  const tkcell::LabelledLine& got = x_file.first_line(label);
  if (got.found != want.found) __builtin_trap();
  if (!got.found) return;
  if (got.text != want.text || x_file.line_number(got.offset) != want.line_number) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t read_size = 1 + data[0] * 3;
  tkcell::fuzz::MemoryFile file(data + 1, size - 1);
  const auto want_cell = tkcell::testing::reference_first_line(file.path(), "unit cell");
  const auto want_mosaicity = tkcell::testing::reference_first_line(file.path(), "mosaicity");

  std::vector<char> block;
  tkcell::XFile x_file(tkcell::InputFile::open(file.path()), block, read_size);
  if (data[0] % 2 == 0) {
    same_line(x_file, tkcell::XLabel::mosaicity, want_mosaicity);
    same_line(x_file, tkcell::XLabel::unit_cell, want_cell);
  } else {
    same_line(x_file, tkcell::XLabel::unit_cell, want_cell);
    same_line(x_file, tkcell::XLabel::mosaicity, want_mosaicity);
  }
  return 0;
}
