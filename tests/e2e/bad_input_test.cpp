// Output that cannot be written, input that cannot be read, and files that
// are not what they should be: the run reports what failed and where, keeps
// what it wrote, and its memory does not follow the size of its input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "e2e/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

namespace fs = std::filesystem;

const std::string no_plots = "n\nn\nn\nn\nn\nn\nn\nn\n";
const std::string good_x =
    " -14  17   0 0  5169.6  5286.4  15.04 325.8 0.894  176.7  553.3 0.831   636.0\n"
    "mosaicity   0.250\n"
    "unit cell   50.000   60.000   70.000   90.000   90.000   90.000\n";
const std::string good_row =
    "100.00    50.00000    60.00000    70.00000      90.000      90.000      90.000210000.000   "
    "0.250\r\n";

// Memory must stay far below the size of the input: at most this much
// above the same program's run of one entry (whose own size, under a
// sanitizer, is tens of MiB of mapped code).
constexpr long flat_memory_kib = 32 * 1024;

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::windows_binary())
      GTEST_SKIP() << "permissions and links are tested on the native build";
    write("good.x", good_x);
  }
  void write(const std::string& name, const std::string& bytes) {
    dir_.write("work/" + name, bytes);
  }
  std::string read(const std::string& name) const { return dir_.read("work/" + name); }
  fs::path at(const std::string& name) const { return harness_.work() / name; }
  // The peak memory of a run of one good entry, to measure growth against.
  long one_entry_memory_kib() {
    write("one.buf", "title\nsecond\ngood.x 100\n");
    return harness_.run("one.buf\n" + no_plots).peak_memory_kib;
  }
  static std::string last_line(const std::string& transcript) {
    const std::size_t end = transcript.size() - 2;  // the final CR LF
    return transcript.substr(transcript.rfind("\r\n", end - 1) + 2,
                             end - transcript.rfind("\r\n", end - 1) - 2);
  }

  testing::TempDir dir_;
  testing::ProgramHarness harness_{dir_};
};

TEST_F(BadInput, AWorkingDirectoryThatCannotBeWrittenIsRefused) {
  write("s.buf", "title\nsecond\ngood.x 100\n");
  if (const std::string why = harness_.run_unprivileged(); !why.empty()) GTEST_SKIP() << why;
  fs::permissions(harness_.work(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  const auto result = harness_.run("s.buf\n" + no_plots);
  fs::permissions(harness_.work(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(result.exit_status, 12);
  EXPECT_NE(last_line(result.transcript).find("cannot create TK_parameters.xy"), std::string::npos)
      << result.transcript;
}

// A link to /dev/full is now refused as an output that is not a regular
// file; a file that outgrows the size limit (ulimit -f) fails to write as a
// full disk does.
TEST_F(BadInput, AFailedWriteIsAFailedWriteNeverSuccess) {
  std::string buffer = "title\nsecond\n";
  for (int i = 0; i < 100; ++i) buffer += "good.x " + std::to_string(100 + i) + "\n";
  write("s.buf", buffer);
  harness_.file_size_limit(4096);  // the table outgrows it, the transcript does not
  const auto result = harness_.run("s.buf\n" + no_plots);
  EXPECT_EQ(result.exit_status, 14);
  EXPECT_NE(last_line(result.transcript).find("cannot write to TK_"), std::string::npos)
      << result.transcript;
  // Nothing of a run that failed to write is put in place.
  EXPECT_FALSE(fs::exists(at("TK_cell_a.pgf")));
  EXPECT_FALSE(fs::exists(at("TK_parameters.xy")));
}

TEST_F(BadInput, AnXFileThatCannotBeOpenedIsRefusedAndEarlierOutputStays) {
  write("locked.x", good_x);
  fs::permissions(at("locked.x"), fs::perms::none);
  write("s.buf", "title\nsecond\ngood.x 100\nlocked.x 120\ngood.x 150\n");
  if (const std::string why = harness_.run_unprivileged(); !why.empty()) GTEST_SKIP() << why;
  const auto result = harness_.run("s.buf\n" + no_plots);
  EXPECT_EQ(result.exit_status, 12);
  EXPECT_NE(last_line(result.transcript).find("locked.x"), std::string::npos) << result.transcript;
  EXPECT_TRUE(read("TK_parameters.xy").ends_with(std::string(200, '-') + "\r\n" + good_row));
}

TEST_F(BadInput, FilesThatAreNotDenzoOutputAreSkipped) {
  std::mt19937 random(99);
  std::string garbage(200000, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  // Keep the garbage from starting a line with a label by chance.
  for (std::size_t i = 1; i < garbage.size(); ++i) {
    if (garbage[i - 1] == '\n' && (garbage[i] == 'u' || garbage[i] == 'm')) garbage[i] = 'x';
  }
  write("garbage.x", garbage);
  write("nul.x", std::string(5000, '\0') + "\nmosaicity\0 0.5\n");
  write("cr.x", std::string(100000, '\r'));
  write("empty.x", "");
  write("s.buf", "title\nsecond\ngarbage.x 1\nnul.x 2\ncr.x 3\nempty.x 4\ngood.x 100\n");
  const auto result = harness_.run("s.buf\n" + no_plots);
  EXPECT_EQ(result.exit_status, 0) << result.transcript;
  EXPECT_TRUE(read("TK_parameters.xy").ends_with(std::string(200, '-') + "\r\n" + good_row));
  EXPECT_NE(read("TK_cell_a.pgf").find("#  NUMBER OF POINTS :        5\r\n"), std::string::npos);
}

TEST_F(BadInput, AHundredMegabyteLineDoesNotFillMemory) {
  {
    std::ofstream out(at("long.x"), std::ios::binary);
    const std::string chunk(1 << 20, '7');
    for (int i = 0; i < 100; ++i) out << chunk;
    out << "\n" << good_x;
  }
  write("s.buf", std::string(3000000, 'T') + "\nsecond\nlong.x 100\n");
  const long base = one_entry_memory_kib();
  const auto result = harness_.run("s.buf\n" + no_plots);
  EXPECT_EQ(result.exit_status, 0) << result.transcript;
  EXPECT_TRUE(read("TK_parameters.xy").starts_with("! " + std::string(128, 'T') + "\r\n"));
  EXPECT_TRUE(read("TK_parameters.xy").ends_with(good_row));
  EXPECT_LT(result.peak_memory_kib - base, flat_memory_kib);
}

TEST_F(BadInput, BytesBeyondAsciiPassThroughUnchanged) {
  const std::string latin1_title = "Temp\xE9rature s\xE9rie";
  const std::string utf8_name = "donn\xC3\xA9\x65s_1.x";
  write(utf8_name, good_x);
  write("s.buf", latin1_title + "\nsecond\n'" + utf8_name + "' 100\nabsent_\xE9.x 120\n");
  const auto result = harness_.run("s.buf\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.transcript.ends_with(" !! absent_\xE9.x does not exist !!\r\n \r\n"));
  EXPECT_EQ(read("TK_parameters.xy").substr(0, latin1_title.size() + 4),
            "! " + latin1_title + "\r\n");
  EXPECT_TRUE(read("TK_volume.pgf").starts_with("# MAIN LEGEND TEXT: " + latin1_title + "\r\n"));
  EXPECT_TRUE(read("TK_parameters.xy").ends_with(good_row));
}

TEST_F(BadInput, AHundredThousandEntriesCompleteWithFlatMemory) {
  std::string buffer = "long series\nsecond\n";
  for (int i = 0; i < 100000; ++i) buffer += "good.x " + std::to_string(100 + i % 200) + "\n";
  write("s.buf", buffer);
  const long base = one_entry_memory_kib();
  const auto result = harness_.run("s.buf\n" + no_plots);
  EXPECT_EQ(result.exit_status, 0);
  const std::string curve = read("TK_cell_b.pgf");
  EXPECT_NE(curve.find("#  NUMBER OF POINTS :   100000\r\n"), std::string::npos);
  EXPECT_EQ(curve.size(), 396u + 100000u * 28u + 15u);
  EXPECT_EQ(read("TK_parameters.xy").size(), 318u + 100000u * 98u);
  EXPECT_LT(result.peak_memory_kib - base, flat_memory_kib);
}

// A console reader that goes away must not cost the output files.
TEST_F(BadInput, AConsoleNobodyReadsCostsNoOutput) {
  write("s.buf", "title\nsecond\ngood.x 100\n");
  harness_.console_reader_gone();
  const auto result = harness_.run("s.buf\n" + no_plots);
  EXPECT_EQ(result.killed_by_signal, 0);
  EXPECT_EQ(result.exit_status, 0);  // the run itself went well
  EXPECT_TRUE(read("TK_parameters.xy").ends_with(good_row));
  EXPECT_TRUE(
      read("TK_mosaicity.pgf").ends_with("100.00             0.25000\r\n# END OF FILE\r\n"));
}

}  // namespace
}  // namespace tkcell
