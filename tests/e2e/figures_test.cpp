// The pictures of a real run: a series with one entry far from the others
// (its a 5 % long) draws that entry open at the edge of a frame its value
// does not widen, and the data as markers that no line joins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace tkcell
