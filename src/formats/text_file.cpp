#include "formats/text_file.hpp"

#include "records/real_number.hpp"

namespace tkcell::formats {

std::vector<Line> lines_of(std::string_view bytes) {
  std::vector<Line> lines;
  long number = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({text, ++number});
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<Line> first_line_starting(const std::vector<Line>& lines, std::string_view label) {
  for (const Line& line : lines) {
    if (line.text.starts_with(label)) return line;
  }
  return std::nullopt;
}

std::optional<Line> last_line_holding(const std::vector<Line>& lines, std::string_view label) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->text.find(label) != std::string_view::npos) return *line;
  }
  return std::nullopt;
}

std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
    const std::size_t start = position;
    while (position < text.size() && text[position] != ' ' && text[position] != '\t') ++position;
    if (position > start) words.push_back(text.substr(start, position - start));
  }
  return words;
}

std::optional<FileNumber> number_token(std::string_view token) {
  if (token.empty()) return std::nullopt;
  const char* const first = token.data();
  const char* const last = first + token.size();
  FileNumber number;
  const ParseRealResult result = parse_real(first, last, number.exact);
  if (result.ec != std::errc{} || result.ptr != last) return std::nullopt;
  parse_real(first, last, number.single);
  return number;
}

NumbersOrProblem read_numbers(std::string_view text, std::size_t count) {
  const std::vector<std::string_view> words = words_of(text);
  if (words.size() < count) {
    return "it holds " + std::to_string(words.size()) + " of the " + std::to_string(count) +
           " numbers expected";
  }
  std::vector<FileNumber> numbers;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<FileNumber> number = number_token(words[i]);
    if (!number) return "\"" + std::string(words[i]) + "\" is not a number";
    numbers.push_back(*number);
  }
  return numbers;
}

std::optional<std::vector<FileNumber>> optional_numbers(const Line& line, std::string_view text,
                                                        std::size_t count, std::string_view what,
                                                        FileNotes& notes) {
  NumbersOrProblem numbers = read_numbers(text, count);
  if (auto* values = std::get_if<std::vector<FileNumber>>(&numbers)) return std::move(*values);
  notes.push_back(std::string(what) + " not read from line " + std::to_string(line.number) + " (" +
                  std::get<std::string>(numbers) + ")");
  return std::nullopt;
}

std::optional<NoCell> read_cell(const Line& line, std::string_view text, FileContents& contents) {
  const NumbersOrProblem numbers = read_numbers(text, 6);
  if (const std::string* problem = std::get_if<std::string>(&numbers)) {
    return unreadable_line(line, *problem);
  }
  set_cell(contents, std::get<std::vector<FileNumber>>(numbers));
  return std::nullopt;
}

void read_mosaicity(const Line& line, std::string_view text, FileContents& contents,
                    FileNotes& notes) {
  if (const auto numbers = optional_numbers(line, text, 1, "mosaicity", notes)) {
    contents.mosaicity = numbers->front();
  }
}

NoCell unreadable_line(const Line& line, std::string_view problem) {
  return NoCell{"has a line it cannot read, line " + std::to_string(line.number) + " (" +
                std::string(problem) + "): [" + std::string(line.text) + "]"};
}

void set_cell(FileContents& contents, const std::vector<FileNumber>& numbers, std::size_t first) {
  for (std::size_t i = 0; i < 6; ++i) contents.cell[i] = numbers[first + i];
}

std::array<double, 6> exact_values(const std::vector<FileNumber>& numbers, std::size_t first) {
  std::array<double, 6> values{};
  for (std::size_t i = 0; i < 6; ++i) values[i] = numbers[first + i].exact;
  return values;
}

}  // namespace tkcell::formats
