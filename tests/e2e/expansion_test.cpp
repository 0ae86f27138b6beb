// --expansion end to end: a fixture series of SHELX files whose cells grow
// linearly, so that every figure in the three files follows in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    std::vector<std::string> fields;
    std::stringstream line(text.substr(start, end - start));
    std::string field;
    while (std::getline(line, field, ',')) fields.push_back(field);
    if (!text.substr(start, end - start).empty() && text[end - 1] == ',') fields.emplace_back();
    rows.push_back(fields);
    start = end + 2;
  }
  return rows;
}

struct ExpansionRun : ::testing::Test {
  testing::TempDir dir;
  testing::ProgramHarness harness{dir};
  // a grows 20, b 50 and c -10 parts per million per kelvin from 100 K.
  const std::vector<double> temperatures{100, 150, 200, 250, 300};
  void SetUp() override {
    std::string buffer = "Linear series\nsecond\n";
    for (const double t : temperatures) {
      const double d = t - 100;
      char cell[160];
      std::snprintf(cell, sizeof cell, "CELL 0.71073 %.9f %.9f %.9f 90 90 90\n",
                    10 * (1 + 2e-5 * d), 20 * (1 + 5e-5 * d), 30 * (1 - 1e-5 * d));
      const std::string name = std::to_string(static_cast<int>(t)) + ".ins";
      dir.write("work/" + name, "TITL t\n" + std::string(cell) + "END\n");
      buffer += name + " " + std::to_string(static_cast<int>(t)) + "\n";
    }
    dir.write("work/series.buf", buffer);
  }
};

TEST_F(ExpansionRun, InfinitesimalStrainGivesTheRatesThemselves) {
  const auto result = harness.run_with({"--expansion=infinitesimal", "series.buf"});
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_NE(result.errors.find("TK_expansion.txt, TK_expansion.csv, TK_strain.csv, TK_berman.csv"),
            std::string::npos);

  const auto coefficients = csv_rows(dir.read("work/TK_expansion.csv"));
  ASSERT_EQ(coefficients.size(), 8u);
  EXPECT_EQ(coefficients[0], (std::vector<std::string>{"axis", "alpha", "sd_alpha", "u", "v", "w",
                                                       "chi2", "sd_angle"}));
  // Strain eps = rate x (T - 100) exactly: alpha is the rate, no scatter.
  const char* names[] = {"X1", "X2", "X3"};
  const double rates[] = {-10, 20, 50};
  const std::vector<std::vector<std::string>> directions = {
      {"0", "0", "1"}, {"1", "0", "0"}, {"0", "1", "0"}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(coefficients[k + 1][0], names[k]);
    EXPECT_NEAR(std::stod(coefficients[k + 1][1]), rates[k], 1e-6);
    EXPECT_NEAR(std::stod(coefficients[k + 1][2]), 0.0, 1e-6);
    EXPECT_EQ(
        std::vector<std::string>(coefficients[k + 1].begin() + 3, coefficients[k + 1].begin() + 6),
        directions[k]);
    EXPECT_EQ(coefficients[k + 1][6], "");  // no chi2 for an unweighted fit
  }
  EXPECT_EQ(coefficients[4][0], "V");
  EXPECT_EQ(std::vector<std::string>(coefficients[4].begin() + 3, coefficients[4].end()),
            (std::vector<std::string>{"", "", "", "", ""}));
  // An edge's direction is exact: no sd_angle.
  EXPECT_EQ(std::vector<std::string>(coefficients[5].begin() + 3, coefficients[5].end()),
            (std::vector<std::string>{"1", "0", "0", "", ""}));
  EXPECT_NEAR(std::stod(coefficients[5][1]), 20.0, 1e-6);
  EXPECT_NEAR(std::stod(coefficients[6][1]), 50.0, 1e-6);
  EXPECT_NEAR(std::stod(coefficients[7][1]), -10.0, 1e-6);

  const auto strains = csv_rows(dir.read("work/TK_strain.csv"));
  ASSERT_EQ(strains.size(), temperatures.size() + 1);
  // temperature, e1-e3, sd_e1-sd_e3, nine direction components, and seven
  // alpha(T) columns each with its sd.
  EXPECT_EQ(strains[0].size(), 30u);
  EXPECT_EQ(strains[0][22], "alpha_a");
  EXPECT_EQ(strains[0][23], "sd_alpha_a");
  for (std::size_t n = 0; n < temperatures.size(); ++n) {
    const auto& row = strains[n + 1];
    ASSERT_EQ(row.size(), 30u);
    EXPECT_EQ(std::stod(row[0]), temperatures[n]);
    for (std::size_t k = 0; k < 3; ++k) {
      // e in per cent.
      EXPECT_NEAR(std::stod(row[1 + k]), rates[k] * 1e-6 * (temperatures[n] - 100) * 100, 1e-9);
    }
    // a(T) = 10 (1 + 2e-5 (T - 100)) is its own parabola: alpha_a(T) = 2e-4 / a(T) x 10^6.
    const double a = 10 * (1 + 2e-5 * (temperatures[n] - 100));
    EXPECT_NEAR(std::stod(row[22]), 2e-4 / a * 1e6, 1e-5);
    // The principal strains' alpha(T) are their rates: the strain is linear.
    EXPECT_NEAR(std::stod(row[16]), rates[0], 1e-5);
  }

  const std::string text = dir.read("work/TK_expansion.txt");
  for (const std::string line :
       {"Thermal expansion of Linear series\r\n",
        "strain: infinitesimal; reference entry: 100.ins at 100 K\r\n",
        "median entry: 200.ins at 200 K\r\n", "X1               -10  [ 0.0000  0.0000  1.0000]\r\n",
        "X2                20  [ 1.0000  0.0000  0.0000]\r\n",
        "X3                50  [ 0.0000  1.0000  0.0000]\r\n",
        "a                 20  [ 1 0 0 ]\r\n", "Cliffe, M. J. & Goodwin, A. L. (2012)"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

TEST_F(ExpansionRun, TooSmallASeriesIsAWarningAndNoFiles) {
  dir.write("work/series.buf", "Two\nsecond\n100.ins 100\n150.ins 150\n");
  const auto result = harness.run_with({"--expansion", "series.buf"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.errors.find("tkcell: warning: no expansion analysis: it needs at least three"),
            std::string::npos)
      << result.errors;
  EXPECT_FALSE(std::filesystem::exists(harness.work() / "TK_expansion.csv"));
}

TEST_F(ExpansionRun, AnUnknownStrainIsAUsageError) {
  const auto result = harness.run_with({"--expansion=cauchy", "series.buf"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_FALSE(std::filesystem::exists(harness.work() / "TK_parameters.xy"));
}

}  // namespace
}  // namespace tkcell
