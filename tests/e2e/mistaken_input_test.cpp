// Mistaken and hostile input of the second round: runs with no entry, entry
// lines that end the list, numbers single precision cannot hold, and what
// the messages say about them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/batch_folder.hpp"

namespace tkcell {
namespace {

namespace fs = std::filesystem;

struct MistakenInput : ::testing::Test {
  Folder folder;
  void SetUp() override { folder.harness.time_limit(60); }
};

// Pictures, a report and analyses cannot be made of no entry: a message and
// status 1, never a crash; the nine files and the CSV keep the dialogue's
// status.
TEST_F(MistakenInput, NoEntryAcceptedIsSaidNeverACrash) {
  folder.write("titles.buf", "t\ns\n");
  folder.write("missing.buf", "t\ns\nTK_0100.x 100\n");
  folder.write("TK_report.html", "an earlier run's report");
  struct Case {
    std::vector<std::string> options;
    int status;
  };
  const Case cases[] = {
      {{"--report"}, 1},  // first: it removes the earlier run's report
      {{"--svg"}, 1},
      {{"--expansion"}, 1},
      {{"--series", "pressure", "--eos"}, 1},
      {{"--svg", "--report", "--csv"}, 1},
      {{"--csv"}, 0},
      {{}, 0},
  };
  for (const std::string buffer : {"titles.buf", "missing.buf"}) {
    for (const Case& c : cases) {
      std::vector<std::string> arguments{"--keep-going"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.push_back(buffer);
      const auto run = folder.harness.run_with(arguments);
      const std::string what = buffer + " " + (c.options.empty() ? "" : c.options.front());
      EXPECT_EQ(run.killed_by_signal, 0) << what;
      EXPECT_EQ(run.exit_status, c.status) << what << "\n" << run.errors;
      EXPECT_TRUE(holds(run.errors, "no entry was accepted")) << what << run.errors;
      if (c.status == 1) {
        EXPECT_TRUE(holds(run.errors,
                          "no picture, report or analysis written: no entry was accepted"))
            << run.errors;
      }
      EXPECT_FALSE(folder.exists("TK_cell_a.svg")) << what;
      EXPECT_FALSE(folder.exists("TK_report.html")) << what;
      EXPECT_TRUE(folder.exists("TK_parameters.xy")) << what;
    }
  }
}

TEST_F(MistakenInput, NoPossibleCellDrawsNoPictureWithoutACrash) {
  folder.write("bad.ins", "TITL\nCELL 0.71 10 11 12 90 90 200\nEND\n");
  folder.write("s.buf", "t\ns\nbad.ins 100\n");
  const auto run = folder.harness.run_with({"--svg", "--report", "s.buf"});
  EXPECT_EQ(run.killed_by_signal, 0);
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(holds(run.errors, "no curve picture drawn: no accepted entry has a possible cell"))
      << run.errors;
  EXPECT_TRUE(folder.exists("TK_report.html"));
}

}  // namespace
}  // namespace tkcell
