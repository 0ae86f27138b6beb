// Numbers outside their ranges (a temperature that overflows, a series typed
// in the wrong unit, absurd uncertainties, option values that are no
// values): each entry is left out of every analysis with a warning naming
// its line, each option is a usage error, and no file but the nine ever
// holds nan or inf, nor an empty field where a coefficient is due.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/batch_folder.hpp"
#include "e2e/csv_records.hpp"

namespace tkcell {
namespace {

// A SHELX file of a monoclinic cell, with its ZERR uncertainties.
std::string shelx(double a, double b, double c, double beta, const std::string& sd_a = "0.001") {
  std::ostringstream text;
  text.precision(10);
  text << "TITL t\nCELL 0.71073 " << a << " " << b << " " << c << " 90 " << beta << " 90\n"
       << "ZERR 4 " << sd_a << " 0.001 0.001 0 0.01 0\nEND\n";
  return text.str();
}

// Six entries whose cell follows x: grows with temperature, shrinks with
// pressure (about 1 % per GPa). `x_texts` are the buffer file's values, and
// `sd_a` the ZERR sd of a of each entry.
void write_series(Folder& folder, bool pressure, const std::vector<std::string>& x_texts,
                  const std::vector<std::string>& sd_a) {
  std::string buffer = "series\nsecond\n";
  for (std::size_t n = 0; n < x_texts.size(); ++n) {
    const double step = static_cast<double>(n);
    const double strain = pressure ? -0.01 * step : 1e-4 * step;
    const std::string name = "e" + std::to_string(n) + ".ins";
    folder.write(name, shelx(10 * (1 + strain), 12 * (1 + 2 * strain), 14 * (1 + 0.5 * strain),
                             95 + 10 * strain, sd_a[n]));
    buffer += name + " " + x_texts[n] + "\n";
  }
  folder.write("s.buf", buffer);
}

// "nan", "inf" or "infinity" as a word of its own, in any case.
bool names_non_finite(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  for (const std::string word : {"nan", "inf", "infinity"}) {
    for (std::size_t at = lowered.find(word); at != std::string::npos;
         at = lowered.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if ((at == 0 || !letter(lowered[at - 1])) && (end == lowered.size() || !letter(lowered[end])))
        return true;
    }
  }
  return false;
}

struct RangeCase {
  const char* what;
  bool pressure;
  std::vector<std::string> x_texts;
  std::vector<std::string> sd_a;
  std::vector<std::string> warnings;  // each one of the warnings
  bool analysed;                      // whether the analysis still runs
};

const std::vector<std::string> plain_sds(6, "0.001");

TEST(ValueRanges, AnEntryWithANumberOutOfRangeIsLeftOutOfEveryAnalysis) {
  const RangeCase cases[] = {
      {"a temperature that overflows a double",
       false,
       {"100", "150", "1e309", "250", "300", "350"},
       plain_sds,
       {"s.buf, line 5: e2.ins: temperature 1e309 K is outside 0.001 to 10000 K; left out of "
        "the analysis and the pictures"},
       true},
      {"temperatures scaled by 1e-300",
       false,
       {"1e-298", "1.5e-298", "2e-298", "2.5e-298", "3e-298", "3.5e-298"},
       plain_sds,
       {"s.buf, line 3: e0.ins: temperature 1e-298 K is outside 0.001 to 10000 K",
        "no expansion analysis: it needs at least three accepted entries, the series has 0"},
       false},
      {"temperatures scaled by 1e298",
       false,
       {"1e300", "1.5e300", "2e300", "2.5e300", "3e300", "3.5e300"},
       plain_sds,
       {"s.buf, line 8: e5.ins: temperature 3.5e300 K is outside 0.001 to 10000 K"},
       false},
      {"a ZERR sd of 1e200",
       true,
       {"0", "1", "2", "3", "4", "5"},
       {"0.001", "0.001", "0.001", "1e200", "0.001", "0.001"},
       {"s.buf, line 6: e3.ins: the sd 1e+200 of a 9.7 is neither 0 nor from 1e-12 times the "
        "value to the value; left out of the analysis and the pictures"},
       true},
      {"a ZERR sd of 1e-200",
       true,
       {"0", "1", "2", "3", "4", "5"},
       {"0.001", "1e-200", "0.001", "0.001", "0.001", "0.001"},
       {"s.buf, line 4: e1.ins: the sd 1e-200 of a 9.9 is neither 0 nor from 1e-12"},
       true},
      {"a pressure of 1e-300 GPa",
       true,
       {"0", "1e-300", "2", "3", "4", "5"},
       plain_sds,
       {"s.buf, line 4: e1.ins: pressure 1e-300 GPa is outside -5 to 1000 GPa"},
       true},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    write_series(folder, c.pressure, c.x_texts, c.sd_a);
    std::vector<std::string> arguments{"-q", "--csv", "--expansion", "--report", "--fit", "wls"};
    if (c.analysed) arguments.emplace_back("--svg");
    if (c.pressure) {
      for (const char* more : {"--series", "pressure", "--eos"}) arguments.emplace_back(more);
    }
    arguments.emplace_back("s.buf");
    const auto result = folder.harness.run_with(arguments);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    for (const std::string& warning : c.warnings) {
      EXPECT_TRUE(holds(result.errors, warning)) << result.errors;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.harness.work())) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".xy") || name.ends_with(".pgf")) continue;
      EXPECT_FALSE(names_non_finite(folder.read(name))) << name << ":\n" << folder.read(name);
    }
    const std::string coefficients = c.pressure ? "TK_compressibility.csv" : "TK_expansion.csv";
    ASSERT_EQ(folder.exists(coefficients), c.analysed);
    if (!c.analysed) continue;
    // axis,alpha,sd_alpha,...: every coefficient and its sd is a number.
    std::istringstream rows(folder.read(coefficients));
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row)) {
      const std::vector<std::string> fields = fields_of(row);
      ASSERT_GE(fields.size(), 3u) << row;
      EXPECT_FALSE(fields[1].empty() || fields[2].empty()) << row;
    }
    EXPECT_FALSE(holds(result.errors, "the volume does not fall")) << result.errors;
  }
}

TEST(ValueRanges, AnSdOfXOutsideItsRangeIsDroppedWithAWarning) {
  Folder folder;
  folder.write("e0.ins", shelx(10, 12, 14, 95));
  folder.write("s.buf", "t\ns\ne0.ins 100 1e300\ne0.ins 200 1e-300\ne0.ins 300 0.5\n");
  const auto result = folder.harness.run_with({"-q", "--csv", "s.buf"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(holds(result.errors,
                    "s.buf, line 3: e0.ins: the sd 1e300 K of the temperature is neither 0 nor "
                    "from 1e-12 times the value (1 K for smaller values) to 10000 K; the entry "
                    "has no sd"))
      << result.errors;
  EXPECT_TRUE(holds(result.errors, "s.buf, line 4: e0.ins: the sd 1e-300 K")) << result.errors;
  // temperature,sd_temperature: the first two rows without, the third with.
  std::istringstream rows(folder.read("TK_parameters.csv"));
  std::string row;
  std::getline(rows, row);
  for (const char* sd : {"", "", "0.5"}) {
    ASSERT_TRUE(std::getline(rows, row));
    EXPECT_EQ(fields_of(row).at(3), sd) << row;
  }
}

TEST(ValueRanges, AnOptionValueOutsideItsRangeIsAUsageError) {
  const struct {
    const char* option;
    const char* value;
  } cases[] = {
      {"--reference-temperature", "nan"},   {"--reference-temperature", "inf"},
      {"--reference-temperature", "1e300"}, {"--reference-temperature", "0"},
      {"--reference-temperature", "-20"},   {"--outlier-limit", "1e-300"},
      {"--outlier-limit", "nan"},           {"--outlier-limit", "inf"},
      {"--outlier-limit", "101"},           {"--outlier-limit", "-1"},
      {"--outlier-sigmas", "nan"},          {"--outlier-sigmas", "0"},
      {"--outlier-sigmas", "1e9"},          {"--outlier-sigmas", "1e-300"},
  };
  Folder folder;
  folder.write("e0.ins", shelx(10, 12, 14, 95));
  folder.write("s.buf", "t\ns\ne0.ins 100\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    const auto result = folder.harness.run_with({"--expansion", c.option, c.value, "s.buf"});
    EXPECT_EQ(result.exit_status, 2) << result.errors;
    EXPECT_TRUE(holds(result.errors, c.option)) << result.errors;
    EXPECT_TRUE(holds(result.errors, "outside its range") || holds(result.errors, "not a number"))
        << result.errors;
    EXPECT_FALSE(folder.exists("TK_parameters.xy"));
  }
  // The ends of the ranges, and 0 that switches the far-entry check off.
  for (const std::vector<std::string>& accepted :
       {std::vector<std::string>{"--reference-temperature", "10000"},
        {"--outlier-limit", "0"},
        {"--outlier-limit", "0.001"},
        {"--outlier-sigmas", "+1000"}}) {
    const auto result = folder.harness.run_with({accepted[0], accepted[1], "-q", "s.buf"});
    EXPECT_EQ(result.exit_status, 0) << accepted[0] << " " << accepted[1] << ": " << result.errors;
  }
}

}  // namespace
}  // namespace tkcell
