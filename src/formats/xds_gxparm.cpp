// XDS GXPARM.XDS and XPARM.XDS: the cell is on the line that holds the
// space-group number and six numbers: line 4 of the current layout (after
// the "XPARM.XDS" title line), line 8 of the old one, which has no title.
#include "formats/readers.hpp"

namespace tkcell::formats {

namespace {

bool is_integer(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Every word of the line is a number, and there are `count` of them.
bool numbers_only(const Line& line, std::size_t count) {
  const std::vector<std::string_view> words = words_of(line.text);
  if (words.size() != count) return false;
  for (const std::string_view word : words) {
    if (!number_token(word)) return false;
  }
  return true;
}

FileContents cell_from(const std::vector<FileNumber>& numbers) {
  FileContents contents;
  contents.format = "xds-gxparm";
  set_cell(contents, numbers, 1);
  return contents;
}

}  // namespace

FormatResult read_xds_gxparm(const TextFile& file) {
  const std::vector<Line> lines = lines_of(file.bytes, 8);  // the layouts' first lines
  if (lines.size() >= 4 && lines[0].text.find("XPARM.XDS") != std::string_view::npos) {
    const Line& line = lines[3];
    const std::vector<std::string_view> words = words_of(line.text);
    if (words.empty() || !is_integer(words[0])) {
      return unreadable_line(line, "no space-group number before the cell");
    }
    const NumbersOrProblem numbers = read_numbers(line.text, 7);
    if (const std::string* problem = std::get_if<std::string>(&numbers)) {
      return unreadable_line(line, *problem);
    }
    return cell_from(std::get<std::vector<FileNumber>>(numbers));
  }
  // The old layout is known by its shape: six numbers on line 1, three on
  // each of lines 5 to 7 (the detector axes), seven on line 8.
  if (lines.size() >= 8 && numbers_only(lines[0], 6) && numbers_only(lines[4], 3) &&
      numbers_only(lines[5], 3) && numbers_only(lines[6], 3) && numbers_only(lines[7], 7) &&
      is_integer(words_of(lines[7].text)[0])) {
    return cell_from(std::get<std::vector<FileNumber>>(read_numbers(lines[7].text, 7)));
  }
  return FormatResult::not_this_format();
}

}  // namespace tkcell::formats
