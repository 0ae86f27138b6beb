// The Windows launch of the plotting program, run against tkcell.exe under
// wine: the COMSPEC interpreter, system() without COMSPEC, an interpreter
// that cannot be started, and an interpreter path with a blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

namespace fs = std::filesystem;

// Fixture whose tests share one pattern: a new folder gets a small t.buf, COMSPEC is set before
// the run because the program is launched with it, the same console answers are fed in, and the
// outcome is read from the exit status, the transcript and the recorded plot calls.
class WindowsPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves SetUp at once, and the test body does not run either.
    if (!testing::windows_binary())
      GTEST_SKIP() << "needs the Windows tkcell.exe (TKCELL_EMULATOR)";
    dir_.write("work/t.buf", "title\nsecond\n");
  }
  std::string read(const std::string& name) const { return dir_.read("work/" + name); }

  // Declared before harness_, which is built from it and so must be destroyed first.
  testing::TempDir dir_;
  testing::ProgramHarness harness_{dir_};
};

// The buffer name, then y to the first plot offer and n to the later ones, so a working launch
// gives exactly one plot call.
const std::string first_offer = "t.buf\ny\nn\nn\nn\nn\nn\nn\nn\n";

TEST_F(WindowsPlot, WithoutComspecTheCLibraryRunsTheCommand) {
  harness_.set_environment("COMSPEC", "");
  const auto result = harness_.run(first_offer);
  EXPECT_EQ(result.exit_status, 0) << result.transcript;
  ASSERT_EQ(harness_.plot_calls().size(), 1u);
  EXPECT_EQ(harness_.plot_calls()[0].argument, "TK_cell_a.pgf");
}

TEST_F(WindowsPlot, AnInterpreterThatCannotStartIsReportedAndTheRunGoesOn) {
  harness_.set_environment("COMSPEC", "C:\\no\\such\\interpreter.exe");
  const auto result = harness_.run(first_offer);
  EXPECT_EQ(result.exit_status, 0);
  // One unbroken text: the message must stand between the first offer and the second, which shows
  // the run went on.
  EXPECT_NE(result.transcript.find(
                "   . TK_cell_a.pgf file has been created: plot it (y/n) ?  \r\n"
                " !! the plotting command could not be started: curvedit TK_cell_a.pgf !!\r\n"
                "   . TK_cell_b.pgf file has been created: plot it (y/n) ?  "),
            std::string::npos)
      << result.transcript;
  EXPECT_FALSE(fs::exists(harness_.work() / "curvedit.log"));
}

TEST_F(WindowsPlot, AnInterpreterPathWithABlankStartsThatInterpreterOnly) {
  const std::string interpreter = testing::environment("TKCELL_WINDOWS_CMD");
  const std::string decoy = testing::environment("TKCELL_DECOY_EXE");
  if (interpreter.empty() || decoy.empty())
    GTEST_SKIP() << "TKCELL_WINDOWS_CMD and TKCELL_DECOY_EXE";
  // "...\tk shell\cmd.exe": split at the blank it would read "...\tk", and
  // Windows would try "...\tk.exe" first.
  fs::create_directory(harness_.work() / "tk shell");
  fs::copy_file(interpreter, harness_.work() / "tk shell" / "cmd.exe");
  // Beside the "tk shell" folder, exactly where a path cut at the blank would lead.
  fs::copy_file(decoy, harness_.work() / "tk.exe");
  harness_.set_environment("COMSPEC",
                           testing::windows_path(harness_.work() / "tk shell" / "cmd.exe"));
  const auto result = harness_.run(first_offer);
  EXPECT_EQ(result.exit_status, 0) << result.transcript;
  EXPECT_FALSE(fs::exists(harness_.work() / "decoy.log")) << "the decoy ran";
  // A missing decoy log would also fit a launch that ran nothing, so the call itself must be seen.
  ASSERT_EQ(harness_.plot_calls().size(), 1u) << result.transcript;
  EXPECT_EQ(harness_.plot_calls()[0].argument, "TK_cell_a.pgf");
}

}  // namespace
}  // namespace tkcell
