// Scalepack .sca files. A merged file starts with "    1" and " -987"; its
// third line holds the cell in six 10-column fields, then the space group.
// An unmerged file starts with the number of symmetry operators and the
// space group, then each operator's rotation and translation: no cell.
#include "formats/readers.hpp"

namespace tkcell::formats {

namespace {

constexpr std::size_t field_width = 10;

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool integers_only(std::string_view text, std::size_t count) {
  const std::vector<std::string_view> words = words_of(text);
  if (words.size() != count) return false;
  for (std::string_view word : words) {
    if (word.starts_with('-')) word.remove_prefix(1);
    if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool is_unmerged(const std::vector<Line>& lines) {
  if (lines.size() < 3) return false;
  const std::vector<std::string_view> first = words_of(lines[0].text);
  return first.size() >= 2 && integers_only(first[0], 1) && integers_only(lines[1].text, 9) &&
         integers_only(lines[2].text, 3);
}

}  // namespace

FormatResult read_scalepack(const TextFile& file) {
  const std::vector<Line> lines = lines_of(file.bytes, 3);
  if (lines.size() >= 3 && trimmed(lines[0].text) == "1" && trimmed(lines[1].text) == "-987") {
    const Line& line = lines[2];
    std::vector<FileNumber> numbers;
    for (std::size_t i = 0; i < 6; ++i) {
      const std::string_view field =
          i * field_width < line.text.size() ? line.text.substr(i * field_width, field_width) : "";
      const std::optional<FileNumber> number = number_token(trimmed(field));
      if (!number) {
        return unreadable_line(line, "field " + std::to_string(i + 1) + " (columns " +
                                         std::to_string(i * field_width + 1) + "-" +
                                         std::to_string((i + 1) * field_width) +
                                         ") is not a number");
      }
      numbers.push_back(*number);
    }
    FileContents contents;
    contents.format = "scalepack";
    set_cell(contents, numbers);
    return contents;
  }
  if (is_unmerged(lines)) return NoCell{"is an unmerged scalepack file, which holds no cell"};
  return FormatResult::not_this_format();
}

}  // namespace tkcell::formats
