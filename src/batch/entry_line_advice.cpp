#include "batch/entry_line_advice.hpp"

#include <filesystem>
#include <fstream>
#include <vector>

#include "batch/messages.hpp"
#include "input/buffer_file.hpp"
#include "records/real_number.hpp"

namespace tkcell {

namespace {

struct Token {
  std::size_t begin = 0, end = 0;  // in the line
  bool quoted = false;
};

// The line's values as the buffer file's reader separates them: by blanks,
// tabs and commas, a quoted value whole.
std::vector<Token> tokens_of(const std::string& line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    }
    Token token{i, i, c == '\'' || c == '"'};
    if (token.quoted) {
      std::size_t close = line.find(c, i + 1);
      token.end = close == std::string::npos ? line.size() : close + 1;
    } else {
      while (token.end < line.size() && line[token.end] != ' ' && line[token.end] != '\t' &&
             line[token.end] != ',') {
        ++token.end;
      }
    }
    tokens.push_back(token);
    i = token.end;
  }
  return tokens;
}

bool is_number(std::string_view text) {
  double value = 0.0;
  const ParseRealResult result = parse_real(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

bool is_blank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// A failed read that ran into the end of the buffer file.
constexpr long at_end_of_file = -1;

std::string advice_for(const std::string& line, long start, long failed_line) {
  const std::vector<Token> tokens = tokens_of(line);
  const auto text_of = [&](const Token& token) {
    return line.substr(token.begin, token.end - token.begin);
  };
  const char first = line[line.find_first_not_of(" \t")];
  if (first == '#' || first == '!' || first == ';') return "buffer files have no comment lines";
  if (tokens.size() == 1 && failed_line == at_end_of_file) {
    return "has no temperature on its line, and the buffer file ends there";
  }
  if (tokens.size() == 1 && failed_line > start) {
    return "has no temperature on its line (the read went on to line " +
           std::to_string(failed_line) + ")";
  }
  if (tokens.size() >= 3 && !tokens.front().quoted && is_number(text_of(tokens.back()))) {
    const Token& last_of_name = tokens[tokens.size() - 2];
    const std::string name =
        line.substr(tokens.front().begin, last_of_name.end - tokens.front().begin);
    return "a name with blanks must be quoted: " + quoted_entry_name(name) + " " +
           text_of(tokens.back());
  }
  if (tokens.size() >= 2 && !is_number(text_of(tokens[1]))) {
    return text_of(tokens[1]) + " is not a number: write the temperature in kelvin as a number";
  }
  return "it cannot be read as a file name and a temperature";
}

}  // namespace

std::string name_as_written(const std::string& buffer_file, long line) {
  std::ifstream file(buffer_file, std::ios::binary);
  std::string text;
  for (long number = 1; number <= line && std::getline(file, text); ++number) {
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  const std::vector<Token> tokens = tokens_of(text);
  if (tokens.empty()) return {};
  const Token& first = tokens.front();
  if (!first.quoted) return text.substr(first.begin, first.end - first.begin);
  // Between the quotes, a doubled quote standing for one.
  const char quote = text[first.begin];
  std::string name;
  for (std::size_t i = first.begin + 1; i < first.end; ++i) {
    if (text[i] == quote) {
      if (i + 1 < first.end && text[i + 1] == quote) {
        name += quote;
        ++i;
      }
      continue;
    }
    name += text[i];
  }
  return name;
}

EntryLineAdvice advise_on_entry(const std::string& buffer_file, long after_line, long failed_line) {
  EntryLineAdvice advice{failed_line, "", "it cannot be read as a file name and a temperature"};
  std::ifstream file(buffer_file, std::ios::binary);
  std::string line;
  bool found = false;
  for (long number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number <= after_line || is_blank(line)) continue;
    if (found) {
      ++advice.lines_after;
      continue;
    }
    if (failed_line != at_end_of_file && number > failed_line) break;
    found = true;
    advice.line = number;
    advice.text = cut_for_message(line);
    advice.advice = advice_for(line, number, failed_line);
  }
  return advice;
}

std::vector<long> titles_read_as_entries(const std::string& buffer_file) {
  std::vector<long> lines;
  std::ifstream file(buffer_file, std::ios::binary);
  std::string line;
  for (long number = 1; number <= 2 && std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<Token> tokens = tokens_of(line);
    if (tokens.size() < 2) continue;
    const Token& second = tokens[1];
    if (!is_number(std::string_view(line).substr(second.begin, second.end - second.begin)))
      continue;
    const std::string name = name_as_written(buffer_file, number);
    std::error_code error;
    if (!name.empty() && std::filesystem::is_regular_file(name, error)) lines.push_back(number);
  }
  return lines;
}

std::optional<EntryLineAdvice> advise_on_last_entry(const std::string& buffer_file,
                                                    long after_line) {
  EntryLineAdvice advice = advise_on_entry(buffer_file, after_line, at_end_of_file);
  if (advice.text.empty()) return std::nullopt;
  return advice;
}

}  // namespace tkcell
