// The real program, run in a temporary directory with fixture files and a
// piped console; every byte it writes is compared with hand-derived files.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "e2e/run_program.hpp"
#include "support/expected_records.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

namespace fs = std::filesystem;

using testing::crlf;

std::string x_file(const std::string& tail) {
  return "temperature series fixture                                                      \n"
         "    -0.00965033     0.01816734    -0.00125260  0.891480  0.452986 -0.008171\n"
         " -14  17   0 0  5169.6  5286.4  15.04 325.8 0.894  176.7  553.3 0.831   636.0\n"
         " -13  17  -1 1    12.9    -4.1   3.21  53.0 0.899  186.4  541.5 0.810   776.8\n"
         " 999  10  10\n"
         " 1111111111\n"
         "error density 0.040 positional 0.013\n"
         "wavelength 0.90800\n" +
         tail + "distance   57.43\n";
}

const std::string banner = crlf({
    " ----------------------------------------------------------",
    "     . Read TK_0001.x files (created by DENZO)             ",
    "     . Extract: . cell parameters                          ",
    "                . mosaicity                                ",
    "                                                           ",
    "     . tkcell 1.0: unit cell and mosaicity versus T        ",
    " ----------------------------------------------------------",
});
// The prompt ends in a blank, not a line end. Piped input is not echoed, so the transcripts show
// the next output straight after it, which is why the tests pass it to crlf as a complete line.
const std::string prompt = "  > Enter buffer file        : ";
// Three lines: title, column heads, and "!" with 200 hyphens. The title has lost the three
// trailing blanks it has in series_buffer, so this head also proves that the title is trimmed.
const std::string table_head = crlf({"! Cooling series",
                                     "!   TK        a(A)      b(A)      c(A)  alpha(deg)   "
                                     "beta(deg)  gamma(deg)  volume(A3)  mosa.(deg)",
                                     "!" + std::string(200, '-')});

std::string question(const std::string& file) {
  return "   . " + file + " file has been created: plot it (y/n) ?  ";
}

// The header block of a curve file of the "Cooling series" fixtures.
std::string pgf_head(const std::string& y_legend, const std::string& column_line,
                     const std::string& curve_title, const std::string& points) {
  return testing::pgf_header("Cooling series", y_legend, column_line, curve_title, points);
}

const char* const pgf_names[] = {"TK_cell_a.pgf",     "TK_cell_b.pgf",    "TK_cell_c.pgf",
                                 "TK_cell_alpha.pgf", "TK_cell_beta.pgf", "TK_cell_gamma.pgf",
                                 "TK_volume.pgf",     "TK_mosaicity.pgf"};

class ProgramTest : public ::testing::Test {
 protected:
  // The four files cover the cases series_buffer mixes: a full cell, one without a cell, one
  // without mosaicity (expected as 0.000) and one whose name holds a blank. gtest calls this
  // before each test, so each starts from a fresh folder.
  void SetUp() override {
    // 50 x 60 x 70, right angles: the root of 1 - 2e-14 is 1 in single precision.
    write("e1.x", x_file("mosaicity   0.250\nspace group p1\n"
                         "unit cell   50.000   60.000   70.000   90.000   90.000   90.000\n"));
    // With no unit cell line this entry gives no row and no point, yet it still counts in the
    // number of points in the curve file heads.
    write("e2.x", x_file("mosaicity   0.300\nspace group p1\n"));  // no unit cell: skipped
    // 60-degree rhombohedral cell: volume 707.1068115234375 in single precision.
    write("e3.x", x_file("space group r3\nunit cell 10 10 10 60 60 60\n"));
    // The blank in the name makes quotes necessary in the buffer file. The expected mosaicity is
    // 1.555, the first number, not the increase. The volume is 210000 x sin 100 degrees, which the
    // tables show as 206809.625.
    write("e 4.x", x_file("mosaicity   1.555 increase   0.173\n"
                          "unit cell   50.000   60.000   70.000   90.000  100.000   90.000\n"));
  }
  // Paths are taken relative to work/, the directory the program runs in, so a buffer file can
  // name these fixtures without a folder.
  void write(const std::string& name, const std::string& bytes) {
    dir_.write("work/" + name, bytes);
  }
  std::string read(const std::string& name) const { return dir_.read("work/" + name); }
  bool exists(const std::string& name) const { return fs::exists(work_ / name); }
  testing::ProgramRun run(const std::string& console_input) { return harness_.run(console_input); }

  // The order of these three members matters: harness_ keeps a reference to dir_ and creates the
  // work folder below it, and work_ is then copied from harness_. Members are initialized in the
  // order declared and destroyed in reverse.
  testing::TempDir dir_;
  testing::ProgramHarness harness_{dir_};
  fs::path work_ = harness_.work();
};

// Two head lines and five entries. They try a title with trailing blanks, a tab as separator, a
// file used twice, a fractional temperature, and a quoted name followed by a comma and by text to
// ignore.
const std::string series_buffer =
    "Cooling series   \n"
    "second line, not used\n"
    "e1.x  100\n"
    "e2.x  120\n"
    "e3.x\t150\n"
    "e1.x  175.5\n"
    "'e 4.x', 200  the rest is ignored\n";

// The first name does not exist, so the blank line answers "press Enter" and the third line is
// read at the second prompt, where its further words are dropped. The eight answers then go to the
// curve files in turn: y, Y and 'y' plot, yes and n do not. The slash at gamma keeps the n before
// it, the blank line is passed over so that "y next" plots the volume, and the last slash keeps
// that y for the mosaicity.
TEST_F(ProgramTest, NormalRunWritesEveryFileByteForByte) {
  write("series.buf", series_buffer);
  const auto result =
      run("missing.buf\n"
          "\n"
          "series.buf other words\n"
          "y\nY\n'y'\nyes\nn\n/\n\n  y next\n/\n");
  EXPECT_EQ(result.exit_status, 0);

  // Rows are fixed-width: 6 characters for the temperature, 12 for each cell value, 10 for the
  // volume and 8 for the mosaicity. 210000.000 fills its field, so it touches the angle before it;
  // that is the expected layout, not a missing blank.
  const std::string rows[] = {
      "100.00    50.00000    60.00000    70.00000      90.000      90.000      90.000210000.000   "
      "0.250",
      "150.00    10.00000    10.00000    10.00000      60.000      60.000      60.000   707.107   "
      "0.000",
      "175.50    50.00000    60.00000    70.00000      90.000      90.000      90.000210000.000   "
      "0.250",
      "200.00    50.00000    60.00000    70.00000      90.000     100.000      90.000206809.625   "
      "1.555",
  };
  EXPECT_EQ(read("TK_parameters.xy"), table_head + crlf({rows[0], rows[1], rows[2], rows[3]}));

  // The head announces 5 although four points follow. The number is that of the entry lines in the
  // buffer file, with the skipped e2.x among them.
  EXPECT_EQ(
      read("TK_cell_a.pgf"),
      pgf_head("a unit cell parameter (A)", "#   TK              a(A)            ESD_a(A)",
               "a(A)=f(T)", "       5") +
          crlf({"100.00            50.00000", "150.00            10.00000",
                "175.50            50.00000", "200.00            50.00000", "# END OF FILE"}));
  EXPECT_EQ(
      read("TK_cell_beta.pgf"),
      pgf_head("beta angle (deg.)", "#   TK         beta(deg)       ESD_beta(deg)",
               "beta(deg)=f(T)", "       5") +
          crlf({"100.00            90.00000", "150.00            60.00000",
                "175.50            90.00000", "200.00           100.00000", "# END OF FILE"}));
  // The same volumes appear here with five decimals where the table has three: 707.10681 against
  // 707.107.
  EXPECT_EQ(
      read("TK_volume.pgf"),
      pgf_head("Unit cell volume (A3)", "#   TK        volume(A3)      ESD_volume(A3)",
               "volume(A3)=f(T)", "       5") +
          crlf({"100.00        210000.00000", "150.00           707.10681",
                "175.50        210000.00000", "200.00        206809.62500", "# END OF FILE"}));
  EXPECT_EQ(
      read("TK_mosaicity.pgf"),
      pgf_head("Crystal mosaicity (deg.)", "#   TK    mosaicity(deg)  ESD_mosaicity(deg)",
               "mosaicity(deg)=f(T)", "       5") +
          crlf({"100.00             0.25000", "150.00             0.00000",
                "175.50             0.25000", "200.00             1.55500", "# END OF FILE"}));

  // The whole console output, compared byte for byte. The skipped e2.x leaves no trace here, and
  // all eight questions appear whatever the answers were.
  EXPECT_EQ(result.transcript,
            banner + crlf({" ", prompt, "  !! missing.buf does not exist !!",
                           "   press Enter key to continue ", " ", prompt, " ",
                           "   >>> The TK_parameters.xy file has been created ", " ",
                           question("TK_cell_a.pgf"), question("TK_cell_b.pgf"),
                           question("TK_cell_c.pgf"), question("TK_cell_alpha.pgf"),
                           question("TK_cell_beta.pgf"), question("TK_cell_gamma.pgf"),
                           question("TK_volume.pgf"), question("TK_mosaicity.pgf")}));
  // Each plot ran while its own question was the last thing shown: the next
  // question came only after it had ended.
  const auto calls = harness_.plot_calls();
  const std::string plotted[] = {"TK_cell_a.pgf", "TK_cell_b.pgf", "TK_cell_c.pgf", "TK_volume.pgf",
                                 "TK_mosaicity.pgf"};
  // An assertion rather than an expectation, since the loop below uses the index of each call to
  // read plotted.
  ASSERT_EQ(calls.size(), std::size(plotted));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].argument, plotted[i]);
    EXPECT_TRUE(
        result.transcript.substr(0, calls[i].transcript_size).ends_with(question(plotted[i])))
        << plotted[i] << " ran at transcript byte " << calls[i].transcript_size;
  }
}

// A slash or a lone comma leaves the answer as it was. At the first question there is no earlier
// answer to keep, and that must count as no. The other answers are n, no and N, each followed by a
// slash that repeats a refusal.
TEST_F(ProgramTest, ALoneSlashAsTheFirstAnswerPlotsNothing) {
  write("series.buf", series_buffer);
  const auto result = run("series.buf\n/\n,\nn\n/\nno\n/\nN\n/\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_FALSE(exists("curvedit.log"));
}

// The second line has no line feed at its end and must still count as a line; otherwise the run
// would stop with status 12 as for a buffer file that is too short.
TEST_F(ProgramTest, OnlyTitleLinesGiveHeadsAndEndMarkers) {
  write("titles.buf", "Cooling series\nsecond");
  const auto result = run("titles.buf\nn\nn\nn\nn\nn\nn\nn\nn\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(read("TK_parameters.xy"), table_head);
  // With no entry line the announced number is 0, and the end marker follows the head directly.
  EXPECT_EQ(read("TK_cell_gamma.pgf"),
            pgf_head("gamma angle (deg.)", "#   TK        gamma(deg)      ESD_gamma(deg)",
                     "gamma(deg)=f(T)", "       0") +
                crlf({"# END OF FILE"}));
  // Finding the last question shows that the dialogue went through all the curve files, even
  // though they hold no points.
  EXPECT_NE(result.transcript.find(question("TK_mosaicity.pgf") + "\r\n"), std::string::npos);
}

TEST_F(ProgramTest, MissingXFileEndsTheRunEarlyWithStatusOne) {
  write("series.buf", "Cooling series\nsecond\ne1.x 100\nnothere.x 120\ne3.x 150\n");
  const auto result = run("series.buf\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.transcript,
            banner + crlf({" ", prompt, " !! nothere.x does not exist !!", " "}));
  EXPECT_EQ(
      read("TK_parameters.xy"),
      table_head + crlf({"100.00    50.00000    60.00000    70.00000      90.000      90.000      "
                         "90.000210000.000   0.250"}));
  // The head already says 3, the number of entry lines, while one point was written. The absent
  // end marker tells a stopped run from a finished one.
  EXPECT_EQ(read("TK_cell_c.pgf"),
            pgf_head("c unit cell parameter (A)", "#   TK              c(A)            ESD_c(A)",
                     "c(A)=f(T)", "       3") +
                crlf({"100.00            70.00000"}));
}

TEST_F(ProgramTest, FaultyEntryLineIsReportedAndEndsTheEntries) {
  write("series.buf", "Cooling series\nsecond\ne1.x 100\n\ne3.x hot\ne1.x 200\n");
  const auto result = run("series.buf\nn\nn\nn\nn\nn\nn\nn\nn\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.transcript.find(crlf(
                {prompt,
                 " !! line 5 of series.buf is not a valid entry: it and the lines after it are "
                 "ignored !!",
                 " ", "   >>> The TK_parameters.xy file has been created "})),
            std::string::npos)
      << result.transcript;
  EXPECT_TRUE(
      read("TK_cell_a.pgf")
          .ends_with(crlf({"#   DATA: X Y", "100.00            50.00000", "# END OF FILE"})));
}

// The limit on the cell edge is 0.0001, and a value equal to it is kept. 0.0000999, 0 and -5 are
// dropped without ending the run, so the entry at 10 K is the single row.
TEST_F(ProgramTest, SkipRuleAcceptsTheThresholdAndDropsEverythingBelow) {
  write("at.x", x_file("unit cell 0.0001 1 1 90 90 90\n"));
  write("below.x", x_file("unit cell 0.0000999 1 1 90 90 90\n"));
  write("zero.x", x_file("unit cell 0 1 1 90 90 90\n"));
  write("negative.x", x_file("unit cell -5 1 1 90 90 90\n"));
  write("s.buf", "Cooling series\nsecond\nbelow.x 5\nat.x 10\nzero.x 20\nnegative.x 30\n");
  const auto result = run("s.buf\nn\nn\nn\nn\nn\nn\nn\nn\n");
  EXPECT_EQ(result.exit_status, 0);
  // The volume 0.0001 x 1 x 1 prints as 0.000 with three decimals, and 10.00 gets a leading blank
  // to fill its six characters.
  EXPECT_EQ(
      read("TK_parameters.xy"),
      table_head + crlf({" 10.00     0.00010     1.00000     1.00000      90.000      90.000      "
                         "90.000     0.000   0.000"}));
}

// The buffer file needs both head lines. The check must come before the outputs are opened, or a
// useless buffer file would leave empty files behind.
TEST_F(ProgramTest, FewerThanTwoLinesEndsBeforeAnyOutputFile) {
  write("short.buf", "only a title\n");
  const auto result = run("short.buf\n");
  EXPECT_EQ(result.exit_status, 12);
  EXPECT_FALSE(exists("TK_parameters.xy"));
  EXPECT_FALSE(exists("TK_cell_a.pgf"));
  EXPECT_NE(result.transcript.find("short.buf"), std::string::npos);
}

TEST_F(ProgramTest, ConsoleInputEndingEarlyIsStatus12) {
  write("series.buf", series_buffer);
  // Three places where the input can end: at the first prompt, after the message about a missing
  // file, and at the third of the eight plot questions. Each must give status 12 instead of
  // waiting or asking again without end.
  EXPECT_EQ(run("").exit_status, 12);
  EXPECT_EQ(run("missing.buf\n").exit_status, 12);
  const auto result = run("series.buf\nn\nn\n");
  EXPECT_EQ(result.exit_status, 12);
  // The files were finished before the offers.
  EXPECT_TRUE(read("TK_mosaicity.pgf").ends_with("# END OF FILE\r\n"));
  // A table row is 96 characters and a two-byte line end, 98 in all, and four of the five entries
  // give a row.
  EXPECT_EQ(read("TK_parameters.xy").size(), table_head.size() + 4 * 98);
}

// A cell with five numbers is a fault of its own, status 8, and not a skipped entry. What was read
// before it must have reached the files when the run stops.
TEST_F(ProgramTest, FiveNumbersOnTheUnitCellLineIsStatus8WithFilesFlushed) {
  write("bad.x", x_file("unit cell 10 20 30 90 90\n"));
  write("series.buf", "Cooling series\nsecond\ne1.x 100\nbad.x 120\ne3.x 150\n");
  const auto result = run("series.buf\n");
  EXPECT_EQ(result.exit_status, 8);
  const std::string& shown = result.transcript;
  // The transcript's final line end starts at size - 3 + 1, so searching back from size - 3 misses
  // it and finds the one before. Adding 2 steps over that line end to the start of the last line.
  const std::string last_line = shown.substr(shown.rfind("\r\n", shown.size() - 3) + 2);
  EXPECT_NE(last_line.find("bad.x, line 9"), std::string::npos) << last_line;
  EXPECT_EQ(
      read("TK_parameters.xy"),
      table_head + crlf({"100.00    50.00000    60.00000    70.00000      90.000      90.000      "
                         "90.000210000.000   0.250"}));
  EXPECT_TRUE(
      read("TK_cell_a.pgf").ends_with(crlf({"#   DATA: X Y", "100.00            50.00000"})));
}

TEST_F(ProgramTest, AnXFileThatCannotBeReadIsStatus12) {
  // A directory under the entry's name exists, so the check for a missing file passes and the
  // failure comes from reading. That separates status 12 here from status 1 for a missing file.
  fs::create_directory(work_ / "dir.x");
  write("series.buf", "Cooling series\nsecond\ne1.x 100\ndir.x 120\n");
  const auto result = run("series.buf\n");
  EXPECT_EQ(result.exit_status, 12);
  EXPECT_NE(result.transcript.find("dir.x"), std::string::npos);
  EXPECT_EQ(read("TK_parameters.xy").size(), table_head.size() + 98);
}

}  // namespace
}  // namespace tkcell

namespace tkcell {
namespace {

// The bundled example series, run as the README shows it: by the dialogue
// and as a batch run, with the same table.
TEST(ExampleSeries, RunsAsTheReadmeShows) {
  // The volumes depend on single precision. For the last row 78.54^2 x 37.733 is about 232757.203,
  // but floats of this size are 1/64 apart and the result is 232757.21875, printed as 232757.219.
  // Computing in double precision would change these expected bytes.
  const std::string table =
      crlf({"! Lysozyme cooling series, crystal 7",
            "!   TK        a(A)      b(A)      c(A)  alpha(deg)   beta(deg)  gamma(deg)  "
            "volume(A3)  mosa.(deg)",
            "!" + std::string(200, '-'),
            // 293 K: 79.102^2 x 37.981 is 237651.890625 in single precision, 9 digits
            // 237651.891.
            "293.00    79.10200    79.10200    37.98100      90.000      90.000      "
            "90.000237651.891   0.412",
            "250.00    78.95500    78.95500    37.90200      90.000      90.000      "
            "90.000236276.984   0.398",
            "200.00    78.81100    78.81100    37.84600      90.000      90.000      "
            "90.000235068.063   0.385",
            "100.00    78.54000    78.54000    37.73300      90.000      90.000      "
            "90.000232757.219   0.371"});
  // Each way of running gets its own folder, so the batch run cannot pass on files the dialogue
  // left behind.
  for (const bool dialogue : {true, false}) {
    testing::TempDir dir;
    testing::ProgramHarness harness(dir);
    for (const auto& entry : fs::directory_iterator(testing::examples_dir())) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".x") || name.ends_with(".buf"))
        fs::copy_file(entry.path(), harness.work() / name);
    }
    // The dialogue needs the file name and eight refusals, one for each curve file. The batch run
    // gets empty console input, so it must not ask anything.
    const auto result = dialogue ? harness.run("series.buf\nn\nn\nn\nn\nn\nn\nn\nn\n")
                                 : harness.run_with({"-q", "series.buf"});
    EXPECT_EQ(result.exit_status, 0) << result.transcript << result.errors;
    EXPECT_EQ(dir.read("work/TK_parameters.xy"), table) << (dialogue ? "dialogue" : "batch");
    // Nine significant digits in a field of 5 decimals.
    EXPECT_TRUE(dir.read("work/TK_volume.pgf")
                    .ends_with("100.00        232757.21900\r\n# END OF FILE\r\n"));
  }
}

}  // namespace
}  // namespace tkcell
