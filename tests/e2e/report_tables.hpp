// Reading the report's tables back: the cells of each body row of the table
// of one class, as text, and a cell written value(sd) (IUCr: the sd in
// units of the value's last place, an optional exponent after it) as
// numbers with the place they were rounded to.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tkcell {

// The text of a cell: its tags dropped, &amp; &lt; &gt; &#39; &quot; read.
inline std::string cell_text(const std::string& markup) {
  std::string text;
  bool tag = false;
  for (const char c : markup) {
    if (c == '<') tag = true;
    if (!tag) text += c;
    if (c == '>') tag = false;
  }
  for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                          {"&gt;", ">"},
                                          {"&#39;", "'"},
                                          {"&quot;", "\""},
                                          {"&amp;", "&"}}) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1))
      text.replace(at, entity.size(), character);
  }
  return text;
}

// The body rows of <table class="`name`">, each its cells' texts; empty
// when the report has no such table.
inline std::vector<std::vector<std::string>> table_rows(const std::string& html,
                                                        const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t table = html.find("<table class=\"" + name + "\"");
  if (table == std::string::npos) return rows;
  const std::size_t body = html.find("<tbody>", table);
  const std::size_t end = html.find("</tbody>", body);
  for (std::size_t row = html.find("<tr>", body); row < end; row = html.find("<tr>", row + 1)) {
    const std::size_t row_end = html.find("</tr>", row);
    std::vector<std::string> cells;
    for (std::size_t cell = html.find("<td", row); cell < row_end;
         cell = html.find("<td", cell + 1)) {
      const std::size_t open = html.find('>', cell) + 1;
      cells.push_back(cell_text(html.substr(open, html.find("</td>", open) - open)));
    }
    rows.push_back(cells);
  }
  return rows;
}

struct RoundedValue {
  double value = 0.0, sd = 0.0;
  double place = 0.0;  // the unit of the last digit written
};

// "6.721(10)", "3.50(2)e-5", "-0.03(3)": nothing for any other text.
inline std::optional<RoundedValue> read_value_with_sd(const std::string& text) {
  const std::size_t open = text.find('('), close = text.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  const std::string digits = text.substr(0, open);
  int exponent = 0;
  if (close + 1 < text.size()) {
    if (text[close + 1] != 'e') return std::nullopt;
    exponent = std::stoi(text.substr(close + 2));
  }
  const std::size_t point = digits.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
  const double scale = std::pow(10.0, exponent);
  RoundedValue rounded;
  rounded.place = std::pow(10.0, -decimals) * scale;
  rounded.value = std::stod(digits) * scale;
  rounded.sd = std::stod(text.substr(open + 1, close - open - 1)) * rounded.place;
  return rounded;
}

// Whether `text` is `value` and `sd` rounded to the place it shows.
inline bool shows(const std::string& text, double value, double sd) {
  const std::optional<RoundedValue> read = read_value_with_sd(text);
  if (!read) return false;
  const double half = 0.5000001 * read->place;
  return std::fabs(read->value - value) <= half && std::fabs(read->sd - sd) <= half;
}

}  // namespace tkcell
