// The pictures of a real run: a series with one entry far from the others
// (its a 5 % long) draws that entry open at the edge of a frame its value
// does not widen, and the data as markers that no line joins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/csv_records.hpp"
#include "e2e/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

// The y axis' tick values of the upper panel, printed right-aligned at x = 70.
std::vector<double> y_ticks(const std::string& svg, double below) {
  std::vector<double> ticks;
  const std::regex label("<text x=\"70.00\" y=\"([0-9.]+)\" text-anchor=\"end\">([^<]+)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    if (std::stod((*it)[1]) > below) continue;  // the residual panel's
    std::string value = (*it)[2];
    if (value.rfind("\xE2\x88\x92", 0) == 0) value.replace(0, 3, "-");
    ticks.push_back(std::stod(value));
  }
  return ticks;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

TEST(Figures, AnEntryFarFromTheSeriesIsDrawnOpenAndSetsNoAxis) {
  testing::TempDir dir;
  testing::ProgramHarness harness{dir};
  std::string buffer = "Far\nsecond\n";
  for (int i = 0; i < 7; ++i) {
    const double a = 10.0 * (1 + 6e-4 * i) * (i == 3 ? 1.05 : 1.0);
    char cell[160];
    std::snprintf(cell, sizeof cell,
                  "CELL 0.71 %.6f 11 12 90 95 90\nZERR 1 0.0005 0.0005 0.0005 0 0.01 0\n", a);
    const std::string name = "e" + std::to_string(i) + ".ins";
    dir.write("work/" + name, "TITL t\n" + std::string(cell) + "END\n");
    buffer += name + " " + std::to_string(100 + 30 * i) + "\n";
  }
  dir.write("work/s.buf", buffer);
  const auto run = harness.run_with({"--expansion", "--svg", "--report", "s.buf"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  ASSERT_NE(run.errors.find("far from the series"), std::string::npos) << run.errors;

  const std::string svg = dir.read("work/TK_cell_a.svg");
  // Open, at the edge, named in the legend, its value in its tooltip.
  EXPECT_EQ(count(svg, "class=\"marker left-out outside\" fill=\"#fff\""), 1u);
  EXPECT_NE(svg.find("left out: far from the series"), std::string::npos);
  EXPECT_NE(svg.find("<title>190: 10.5189"), std::string::npos);
  // The axis spans the six others, 10.000 to 10.036 A, and not 10.52.
  const std::vector<double> ticks = y_ticks(svg, 350.0);
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_LE(ticks.front(), 10.0);
  EXPECT_GE(ticks.back(), 10.036);
  EXPECT_LT(ticks.back(), 10.1);
  // Six filled markers, one band, no polyline but the fitted curve.
  EXPECT_EQ(count(svg, "<circle class=\"marker\""), 6u);
  EXPECT_EQ(count(svg, "<path class=\"band\""), 1u);
  EXPECT_EQ(count(svg, "<polyline"), count(svg, "<polyline class=\"curve\""));
  // The report draws it too, and the indicatrix of the run is written.
  EXPECT_NE(dir.read("work/TK_report.html").find("marker left-out outside"), std::string::npos);
  EXPECT_NE(dir.read("work/TK_indicatrix.svg").find("section-curve"), std::string::npos);
}

// The residual panel's values, from the tooltips of `series` in it
// ("x: value"), by x.
std::map<double, double> residuals_of(const std::string& svg, const std::string& series) {
  std::map<double, double> found;
  const std::size_t panel = svg.find("<g class=\"residuals\">");
  const std::size_t start = svg.find("<title>" + series + "</title>", panel);
  if (panel == std::string::npos || start == std::string::npos) return found;
  const std::size_t end = svg.find("</g>", start);
  const std::regex tip("<circle class=\"residual\"[^>]*><title>([^:<]+): ([^<]+)</title>");
  for (auto it = std::sregex_iterator(svg.begin() + static_cast<long>(start),
                                      svg.begin() + static_cast<long>(end), tip);
       it != std::sregex_iterator(); ++it) {
    found[std::stod((*it)[1])] = std::stod((*it)[2]);
  }
  return found;
}

// Each point less the least-squares line through (x, y), the textbook sums.
std::vector<double> line_residuals(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i];
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxx += (x[i] - sx / n) * (x[i] - sx / n);
    sxy += (x[i] - sx / n) * (y[i] - sy / n);
  }
  const double slope = sxy / sxx, intercept = sy / n - slope * sx / n;
  std::vector<double> r;
  for (std::size_t i = 0; i < x.size(); ++i) r.push_back(y[i] - intercept - slope * x[i]);
  return r;
}

// The residual panels hold observed - fitted: the edge a (A) less its line,
// and the principal strain X1 (per cent) less its line, each line fitted in
// the test to the values of TK_parameters.csv and TK_strain.csv.
TEST(Figures, TheResidualPanelsAreTheDataLessTheirLines) {
  testing::TempDir dir;
  testing::ProgramHarness harness{dir};
  std::string buffer = "Residuals\nsecond\n";
  for (int i = 0; i < 7; ++i) {
    const double wiggle = 1e-4 * ((i * 5) % 7 - 3);
    char cell[160];
    std::snprintf(cell, sizeof cell, "CELL 0.71 %.6f %.6f 12 90 95 90\n",
                  10.0 * (1 + 6e-4 * i) + wiggle, 11.0 * (1 + 2e-4 * i) - wiggle);
    const std::string name = "r" + std::to_string(i) + ".ins";
    dir.write("work/" + name, "TITL t\n" + std::string(cell) + "END\n");
    buffer += name + " " + std::to_string(100 + 30 * i) + "\n";
  }
  dir.write("work/s.buf", buffer);
  const auto run = harness.run_with({"--csv", "--expansion", "--svg", "s.buf"});
  ASSERT_EQ(run.exit_status, 0) << run.errors;

  const auto column = [](const std::vector<std::string>& lines, const std::string& name) {
    const std::vector<std::string> head = fields_of(lines[0]);
    const auto at =
        static_cast<std::size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    std::vector<double> values;
    for (std::size_t i = 1; i < lines.size(); ++i)
      values.push_back(std::stod(fields_of(lines[i])[at]));
    return values;
  };
  const std::vector<std::string> cells = lines_of(dir.read("work/TK_parameters.csv"));
  const std::vector<std::string> strains = lines_of(dir.read("work/TK_strain.csv"));
  const struct {
    const char* picture;
    const char* series;
    std::vector<double> x, y;
  } cases[] = {
      {"work/TK_cell_a.svg", "cell edge a", column(cells, "temperature"), column(cells, "a")},
      {"work/TK_strain.svg", "X1", column(strains, "temperature"), column(strains, "e1")},
  };
  for (const auto& c : cases) {
    const std::map<double, double> drawn = residuals_of(dir.read(c.picture), c.series);
    ASSERT_EQ(drawn.size(), c.x.size()) << c.picture;
    const std::vector<double> expected = line_residuals(c.x, c.y);
    double largest = 0;
    for (const double r : expected) largest = std::max(largest, std::fabs(r));
    ASSERT_GT(largest, 0.0);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      // The tooltips keep ten significant digits.
      EXPECT_NEAR(drawn.at(c.x[i]), expected[i], 1e-8 * largest) << c.picture << " " << c.x[i];
    }
  }
}

}  // namespace
}  // namespace tkcell
