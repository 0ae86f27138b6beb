// Output records byte for byte: the PGF header block and data lines, the
// table header and rows, and the set-up that creates all nine files.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "input/buffer_file.hpp"
#include "output/open_xy_files.hpp"
#include "output/parameter_table.hpp"
#include "output/pgf_file.hpp"
#include "records/run_fault.hpp"
#include "records/text.hpp"
#include "support/expected_records.hpp"
#include "support/temp_dir.hpp"
#include "support/working_directory.hpp"

namespace tkcell {
namespace {

using testing::crlf;
using testing::pgf_header;

// Writes output files into a temporary directory and compares their bytes with expected records.
// The PGF and table tests call the header and row writers on an OutputFile, close it and read the
// file back. The OpenXyFiles tests go the longer way: a buffer text passes through
// read_title_lines and counting_pass, and the title and count they yield go to open_xy_files,
// which creates the files and writes their heads. Expected text is built from whole records, each
// ended by CR LF.
const std::string hash_rule = "#" + std::string(50, '-');
const std::string bang_rule = "!" + std::string(200, '-');

TEST(PgfFile, TheWorkedExampleByteForByte) {
  testing::TempDir dir;
  const std::string path = dir.file("TK_cell_a.pgf");
  {
    OutputFile file = OutputFile::create(path);
    // The 3 is printed as given and not checked against the data: only two data lines follow, and
    // the header still says 3.
    write_entete_pgf(file, "cell_a", f_scmov("Cooling series", 128),
                     f_scmov("Temperature (K)", 128), f_scmov("a unit cell parameter (A)", 128), 3);
    write_pgf_data_line(file, 100.0f, 50.0f);
    write_pgf_data_line(file, 150.0f, 50.125f);
    write_pgf_end_marker(file);
    // Closing comes before the read below, so that the comparison sees everything written and not
    // what a buffer still holds.
    file.close();
  }
  EXPECT_EQ(testing::TempDir::read_file(path),
            crlf({"# MAIN LEGEND TEXT: Cooling series", "# X LEGEND TEXT   : Temperature (K)",
                  "# Y LEGEND TEXT   : a unit cell parameter (A)",
                  "#   TK              a(A)            ESD_a(A)", "# NUMBER OF PATTERNS: 1",
                  hash_rule, "# >>>>>>>> PATTERN #: 1", "#             TITLE : a(A)=f(T)",
                  "#  NUMBER OF POINTS :        3", "#            MARKER : 1",
                  "#              SIZE : 2", "#   DATA: X Y", "100.00            50.00000",
                  "150.00            50.12500", "# END OF FILE"}));
}

TEST(PgfFile, HeaderEdgeCases) {
  const struct {
    const char* what;
    // Selects the column header and the pattern title; trailing blanks do not matter, so "volume
    // " selects the same texts as "volume".
    std::string code;
    std::string title;
    // Printed right-aligned in eight columns. 100000000 has nine digits, so the field is filled
    // with eight asterisks instead of being widened or cut.
    std::int32_t points;
    std::string expected;
  } cases[] = {
      {"count 0, blank title", "volume", std::string(128, ' '), 0,
       pgf_header("", "Unit cell volume (A3)", "#   TK        volume(A3)      ESD_volume(A3)",
                  "volume(A3)=f(T)", "       0")},
      {"leading blanks stay, code with trailing blanks", "volume   ", f_scmov("  x  y", 128), 7,
       pgf_header("  x  y", "Unit cell volume (A3)", "#   TK        volume(A3)      ESD_volume(A3)",
                  "volume(A3)=f(T)", "       7")},
      {"count too wide", "cell_alpha", f_scmov("t", 128), 100000000,
       pgf_header("t", "Unit cell volume (A3)", "#   TK        alpha(deg)      ESD_alpha(deg)",
                  "alpha(deg)=f(T)", "********")},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    // Each case reuses this name, so the comparison also fails if create leaves bytes of the case
    // before.
    const std::string path = dir.file("h.pgf");
    {
      OutputFile file = OutputFile::create(path);
      // The code and the y legend are independent: the cell_alpha case passes the volume legend
      // and expects it unchanged above the alpha columns.
      write_entete_pgf(file, c.code, c.title, f_scmov("Temperature (K)", 128),
                       f_scmov("Unit cell volume (A3)", 128), c.points);
      file.close();
    }
    EXPECT_EQ(testing::TempDir::read_file(path), c.expected) << c.what;
  }
}

TEST(PgfFile, DataLineFields) {
  const float nan = -std::numeric_limits<float>::quiet_NaN();
  const struct {
    float temperature;
    float value;
    // 26 characters: six for the temperature with two decimals, 20 for the value with five.
    // 1000.00 needs seven and becomes six asterisks, while a NaN stands at the left of its field.
    const char* line;
  } cases[] = {
      {1000.0f, 50.0f, "******            50.00000"},
      {293.0f, nan, "293.00-NaN                "},
      {-5.5f, -0.25f, " -5.50            -0.25000"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.file("d.pgf");
    {
      OutputFile file = OutputFile::create(path);
      write_pgf_data_line(file, c.temperature, c.value);
      file.close();
    }
    EXPECT_EQ(testing::TempDir::read_file(path), std::string(c.line) + "\r\n");
  }
}

TEST(ParameterTable, HeaderAndRowsByteForByte) {
  const float nan = -std::numeric_limits<float>::quiet_NaN();
  const std::string column_header =
      "!   TK        a(A)      b(A)      c(A)  alpha(deg)   beta(deg)  gamma(deg)  volume(A3)  "
      "mosa.(deg)";
  // Guards the expected text itself, which is joined from two literals; the size of 100 used for
  // this record in the OpenXyFiles test is these 98 characters plus CR LF.
  ASSERT_EQ(column_header.size(), 98u);
  const struct {
    const char* what;
    std::string title;
    TableRow row;
    // The title's padding is trimmed but the blank after the exclamation mark is not, so a blank
    // title leaves "! " and leading blanks of a title survive.
    std::string title_record;
    std::string row_record;
  } cases[] = {
      {"worked example",
       f_scmov("Cooling series", 128),
       {100, 50, 60, 70, 90, 90, 90, 210000, 0.25f},
       "! Cooling series",
       "100.00    50.00000    60.00000    70.00000      90.000      90.000      90.000210000.000   "
       "0.250"},
      {"blank title, wide values",
       std::string(128, ' '),
       {1000, 50, 60, 70, 90, 90, 90, 1.0e6f, 1.0e4f},
       "! ",
       "******    50.00000    60.00000    70.00000      90.000      90.000      "
       "90.000******************"},
      {"full title, NaN volume",
       std::string(128, 'T'),
       {293, 10, 10, 10, 120, 120, 120, nan, 0.311f},
       "! " + std::string(128, 'T'),
       "293.00    10.00000    10.00000    10.00000     120.000     120.000     120.000-NaN         "
       "0.311"},
      {"leading blanks",
       f_scmov("   cooled", 128),
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       "!    cooled",
       "  0.00     0.00000     0.00000     0.00000       0.000       0.000       0.000     0.000   "
       "0.000"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.file("TK_parameters.xy");
    {
      OutputFile file = OutputFile::create(path);
      write_table_header(file, c.title);
      write_table_row(file, c.row);
      file.close();
    }
    // The widths are 6 for the temperature, 12 for each of the six cell values, 10 for the volume
    // and 8 for the mosaicity: 6 + 72 + 10 + 8 = 96. No separators stand between fields, so 90.000
    // and 210000.000 touch, and 1.0e6 with 1.0e4 gives 10 + 8 asterisks in one run.
    ASSERT_EQ(c.row_record.size(), 96u) << c.what;
    EXPECT_EQ(testing::TempDir::read_file(path),
              crlf({c.title_record, column_header, bang_rule, c.row_record}))
        << c.what;
  }
}

// Keeps the state of a run in members, so that a test can still examine and close the files
// already opened after set_up_run has thrown.
class OpenXyFiles : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  // Must be declared after dir_, whose path it takes. open_xy_files is given no directory, so its
  // files are looked for in the working directory. Destruction runs in reverse: files_ first, then
  // this member, and the directory last.
  testing::WorkingDirectory cwd_{dir_.path()};
  std::string title_, second_;
  std::int32_t count_ = -1;
  OutputFiles files_;

  // The order matters: the two title lines are read first, the counting pass goes on with the same
  // buffer, and only then are the title and count ready for the heads.
  void set_up_run(const std::string& buffer_bytes) {
    BufferFile buffer(dir_.write("b.buf", buffer_bytes));
    read_title_lines(buffer, title_, second_);
    count_ = counting_pass(buffer, title_, second_);
    open_xy_files(title_, count_, files_);
  }
};

TEST_F(OpenXyFiles, CreatesAllNineFilesWithTheirHeads) {
  // Old output is replaced.
  dir_.write("TK_parameters.xy", std::string(5000, 'o'));
  dir_.write("TK_mosaicity.pgf", std::string(5000, 'o'));
  // Three lines follow the two titles. The empty one counts, and so does the last, which has no
  // line end.
  set_up_run("My series   \nsecond\na.x 1\n\nb.x 2");
  EXPECT_EQ(count_, 3);
  files_.table.close();
  for (OutputFile& file : files_.pgf) file.close();
  EXPECT_EQ(dir_.read("TK_parameters.xy").substr(0, 13), "! My series\r\n");
  // The title record has 13 bytes, the column header 98 + 2 and the rule 201 + 2; nothing of the
  // 5000 old bytes remains.
  EXPECT_EQ(dir_.read("TK_parameters.xy").size(), 13u + 100u + 203u);
  EXPECT_EQ(dir_.read("TK_mosaicity.pgf"),
            pgf_header("My series", "Crystal mosaicity (deg.)",
                       "#   TK    mosaicity(deg)  ESD_mosaicity(deg)", "mosaicity(deg)=f(T)",
                       "       3"));
  EXPECT_EQ(
      dir_.read("TK_cell_beta.pgf"),
      pgf_header("My series", "beta angle (deg.)", "#   TK         beta(deg)       ESD_beta(deg)",
                 "beta(deg)=f(T)", "       3"));
}

TEST_F(OpenXyFiles, AFileThatCannotBeCreatedEndsTheRunAndKeepsTheEarlierOnes) {
  // A directory holding the name of an output file makes its creation fail partway through the
  // set-up.
  std::filesystem::create_directory(dir_.path() / "TK_cell_c.pgf");
  try {
    set_up_run("title\nsecond\n");
    FAIL() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.status(), 12);
    EXPECT_NE(std::string(fault.what()).find("TK_cell_c.pgf"), std::string::npos);
  }
  files_ = OutputFiles{};  // what the end of the run does: flush and close
  EXPECT_EQ(dir_.read("TK_cell_b.pgf"),
            pgf_header("title", "b unit cell parameter (A)",
                       "#   TK              b(A)            ESD_b(A)", "b(A)=f(T)", "       0"));
  EXPECT_EQ(dir_.read("TK_parameters.xy").substr(0, 9), "! title\r\n");
  // Set-up stops at the first failure, so a file later in the order is never created.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "TK_cell_gamma.pgf"));
}

}  // namespace
}  // namespace tkcell
