// The .x file scanner: which line counts as the unit cell or mosaicity line,
// what its values give, the faults of a bad value text, and the block scanner
// against a plain line-by-line reader on awkward layouts.
#include "input/x_file_scanner.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "records/run_fault.hpp"
#include "support/reference_scanner.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

using Cell = std::array<float, 6>;

const std::string reflections =
    "   5 -18  -5 0   989.9   902.9   8.29 137.8 0.951  756.2  461.4 0.698  2440.3\n"
    "   5 -18  -6 0  8816.2  8699.1  20.47 462.1 0.949  755.7  450.5 0.698  2232.9\n"
    " 999  10  10\n"
    " 1111111111\n";

// A cell of {} or a mosaicity of 0 expects that no labelled line was taken, because the scan
// starts from zeros.
struct ScanCase {
  const char* what;
  std::string tail;  // follows the reflection list
  Cell cell;         // after the scan, starting from zeros
  float mosaicity;
};

TEST(XFileScanner, FindsTheFirstLabelledLines) {
  testing::TempDir dir;
  const ScanCase cases[] = {
      {"ordinary",
       "mosaicity   0.311\nspace group p41\nunit cell   48.458   48.458   63.389   90.000   90.000 "
       "  90.000\n",
       {48.458f, 48.458f, 63.389f, 90.0f, 90.0f, 90.0f},
       0.311f},
      {"first of two",
       "unit cell 1 2 3 4 5 6\nunit cell 7 8 9 10 11 12\n",
       {1, 2, 3, 4, 5, 6},
       0.0f},
      {"capitals and leading blank",
       "Unit cell 1 2 3 4 5 6\n unit cell 1 2 3 4 5 6\nUNIT CELL 1 2 3 4 5 6\n",
       {},
       0.0f},
      {"two blanks or a tab", "unit  cell 1 2 3 4 5 6\nunit\tcell 1 2 3 4 5 6\n", {}, 0.0f},
      {"seven numbers", "unit cell 1 2 3 4 5 6 7\n", {1, 2, 3, 4, 5, 6}, 0.0f},
      {"commas", "unit cell 1,2,3,90,90,120\n", {1, 2, 3, 90, 90, 120}, 0.0f},
      {"slash after five", "unit cell 1 2 3 90 90/\n", {1, 2, 3, 90, 90, 0}, 0.0f},
      {"value text touching the label", "unit cell1 2 3 4 5 6\n", {1, 2, 3, 4, 5, 6}, 0.0f},
      {"mosaicity with two numbers",
       "mosaicity   1.555 0.173\nunit cell 1 2 3 4 5 6\n",
       {1, 2, 3, 4, 5, 6},
       1.555f},
      {"mosaicity after the unit cell",
       "unit cell 1 2 3 4 5 6\nmosaicity 0.5\n",
       {1, 2, 3, 4, 5, 6},
       0.5f},
      {"no mosaicity", "unit cell 1 2 3 4 5 6\n", {1, 2, 3, 4, 5, 6}, 0.0f},
      {"CR LF line ends", "mosaicity 0.25\r\nunit cell 1 2 3 4 5 6\r\n", {1, 2, 3, 4, 5, 6}, 0.25f},
      {"last line without line end",
       "mosaicity 0.25\nunit cell 1 2 3 4 5 6",
       {1, 2, 3, 4, 5, 6},
       0.25f},
      {"label cut by a CR", "unit cel\rl 1 2 3 4 5 6\n", {}, 0.0f},
  };
  for (const ScanCase& c : cases) {
    const std::string path = dir.write("t.x", reflections + c.tail);
    // Both labels are 9 characters long, so reads of 1 and 5 bytes cut them in two, while 1 << 18
    // bytes hold the whole file.
    for (std::size_t read_size : {1u, 5u, 64u, 1u << 18}) {
      std::vector<char> block;
      XFile x_file(path, block, read_size);
      Cell cell{};
      float mosaicity = 0.0f;
      recherche_unit_cell(x_file, cell);
      // Asked for second, although in the ordinary case its line stands before the unit cell line,
      // so the first search must not use up the lines it passed.
      recherche_mosaicite(x_file, mosaicity);
      EXPECT_EQ(cell, c.cell) << c.what << ", reads of " << read_size;
      EXPECT_EQ(mosaicity, c.mosaicity) << c.what << ", reads of " << read_size;
    }
  }
}

TEST(XFileScanner, EmptyFileLeavesEverythingUntouched) {
  testing::TempDir dir;
  std::vector<char> block;
  XFile x_file(dir.write("empty.x", ""), block);
  // Starting from -1 tells an untouched value from one that was set to 0.
  Cell cell{-1, -1, -1, -1, -1, -1};
  float mosaicity = -1.0f;
  recherche_unit_cell(x_file, cell);
  recherche_mosaicite(x_file, mosaicity);
  EXPECT_EQ(cell, (Cell{-1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(mosaicity, -1.0f);
}

// Status 8 goes with a line that runs out of values before the sixth, status 10 with text that is
// not a number. The report only has to contain report_part somewhere.
struct FaultCase {
  const char* what;
  std::string tail;
  int status;
  const char* report_part;
};

TEST(XFileScanner, BadValueTextsEndTheRun) {
  testing::TempDir dir;
  // The text up to the 5 is 19 characters long and the blanks fill it to column 256, so the 6
  // lands in column 257 and the line faults like one with five numbers.
  const std::string past_column_256 = "unit cell 1 2 3 4 5" + std::string(256 - 19, ' ') + "6\n";
  const FaultCase cases[] = {
      {"five numbers", "unit cell 1 2 3 4 5\n", 8, "t.x, line 5: the read reached the end"},
      {"nothing", "unit cell\n", 8, "line 5"},
      {"comma after five", "unit cell 1,2,3,4,5,\n", 8, "end of the unit cell line"},
      {"sixth beyond column 256", past_column_256, 8, "line 5"},
      {"unit cells", "unit cells 1 2 3 4 5 6\n", 10, "not a number: [unit cells 1 2 3 4 5 6]"},
      {"letters", "unit cell 1 2 3 x 5 6\n", 10, "t.x, line 5"},
      {"quoted", "unit cell '1' 2 3 4 5 6\n", 10, "line 5"},
  };
  for (const FaultCase& c : cases) {
    const std::string path = dir.write("t.x", reflections + c.tail);
    std::vector<char> block;
    XFile x_file(path, block);
    Cell cell{};
    try {
      recherche_unit_cell(x_file, cell);
      // ADD_FAILURE does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no fault";
    } catch (const RunFault& fault) {
      EXPECT_EQ(fault.status(), c.status) << c.what;
      EXPECT_NE(std::string(fault.what()).find(c.report_part), std::string::npos)
          << c.what << ": " << fault.what();
    }
  }
}

TEST(XFileScanner, MosaicityFaultNamesItsLine) {
  testing::TempDir dir;
  std::vector<char> block;
  XFile x_file(dir.write("t.x", "unit cell 1 2 3 4 5 6\nmosaicity\n"), block);
  float mosaicity = 0.0f;
  try {
    recherche_mosaicite(x_file, mosaicity);
    FAIL() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.status(), 8);
    EXPECT_NE(std::string(fault.what()).find("line 2"), std::string::npos) << fault.what();
  }
}

// Random files built from fragments that stress line starts, CRs, long lines
// and near-miss labels: the block scanner must agree with the plain reader.
TEST(XFileScanner, AgreesWithThePlainReaderOnRandomLayouts) {
  testing::TempDir dir;
  const std::string fragments[] = {
      "unit cell",
      "mosaicity",
      "unit cel",
      "mosaicit",
      "\n",
      "\r",
      "\r\n",
      " ",
      "1 2 3",
      "u",
      "m",
      "x",
      std::string(300, 'y'),
      std::string(250, ' '),
      "unit cell 4 5 6 7 8 9",
      "\nunit cell 1 2 3 4 5 6",
      "\nmosaicity 0.5",
  };
  // The fixed seed makes a failing round repeatable, though the files can differ between standard
  // libraries because the standard leaves the algorithm of uniform_int_distribution open.
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
  int rounds_with_both_labels = 0;  // the comparison must not be vacuous
  for (int round = 0; round < 300; ++round) {
    std::string content;
    // Gives 0 to 39 pieces: none makes an empty file, and enough of the long fragments make one
    // that outgrows even the 4096 byte read.
    const int pieces = static_cast<int>(random() % 40);
    for (int i = 0; i < pieces; ++i) content += fragments[pick(random)];
    const std::string path = dir.write("r.x", content);
    const testing::ReferenceLine want_cell = testing::reference_first_line(path, "unit cell");
    const testing::ReferenceLine want_mosaicity = testing::reference_first_line(path, "mosaicity");
    if (want_cell.found && want_mosaicity.found) ++rounds_with_both_labels;
    for (std::size_t read_size : {1u, 3u, 17u, 300u, 4096u}) {
      std::vector<char> block;
      XFile x_file(path, block, read_size);
      // Ask in both orders: the answers must not depend on it.
      const bool mosaicity_first = round % 2 == 0;
      // In even rounds the mosaicity is asked for here and again below, so a repeated question
      // must also give the same line.
      if (mosaicity_first) x_file.first_line(XLabel::mosaicity);
      const LabelledLine cell = x_file.first_line(XLabel::unit_cell);
      const LabelledLine mosaicity = x_file.first_line(XLabel::mosaicity);
      for (const auto& [got, want] :
           {std::pair{cell, want_cell}, std::pair{mosaicity, want_mosaicity}}) {
        EXPECT_EQ(got.found, want.found) << "round " << round << " reads of " << read_size;
        // A line that was not found has no number or text to compare, and a disagreement about
        // finding it is already reported above.
        if (!got.found || !want.found) continue;
        EXPECT_EQ(x_file.line_number(got.offset), want.line_number)
            << "round " << round << " reads of " << read_size;
        EXPECT_EQ(got.text, want.text) << "round " << round << " reads of " << read_size;
      }
    }
  }
  // At least 31 of the 300 rounds must hold both labels, which a change to the fragments or the
  // piece count can upset.
  EXPECT_GT(rounds_with_both_labels, 30);
}

}  // namespace
}  // namespace tkcell
