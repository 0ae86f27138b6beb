#include "report/correlation_text.hpp"

#include <cmath>

#include "text_writing/number_text.hpp"

namespace tkcell {

namespace {

// "-" where an sd of 0 (an exact fit) leaves the correlation undefined.
std::string correlation_text(double value) {
  return std::isfinite(value) ? fixed_text(value, 4) : "-";
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

// Columns: the name (1-6), then each correlation right-aligned in 9.
std::vector<std::string> correlation_lines(const std::vector<std::string>& names,
                                           const Eigen::MatrixXd& correlation,
                                           const std::string& indent) {
  std::vector<std::string> lines{indent + "correlations:"};
  for (Eigen::Index i = 0; i < correlation.rows(); ++i) {
    std::string line = indent + "  " + names[static_cast<std::size_t>(i)];
    line.resize(indent.size() + 8, ' ');
    for (Eigen::Index j = 0; j <= i; ++j) line += padded(correlation_text(correlation(i, j)), 9);
    lines.push_back(line);
  }
  return lines;
}

std::string correlation_table(const std::vector<std::string>& names,
                              const Eigen::MatrixXd& correlation) {
  std::string html = "<table class=\"correlation\"><thead><tr><th></th>";
  for (const std::string& name : names) html += "<th>" + name + "</th>";
  html += "</tr></thead><tbody>";
  for (Eigen::Index i = 0; i < correlation.rows(); ++i) {
    html += "<tr><th>" + names[static_cast<std::size_t>(i)] + "</th>";
    for (Eigen::Index j = 0; j < correlation.cols(); ++j) {
      html += "<td class=\"n\">" + (j <= i ? correlation_text(correlation(i, j)) : "") + "</td>";
    }
    html += "</tr>";
  }
  return html + "</tbody></table>";
}

}  // namespace tkcell
