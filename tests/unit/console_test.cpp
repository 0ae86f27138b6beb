// Console records as a redirected transcript and at a terminal, and console
// answers that end or are not valid.
#include "records/console.hpp"

#include <gtest/gtest.h>

#include <array>

#include "records/file_io.hpp"
#include "records/run_fault.hpp"
#include "support/temp_dir.hpp"

namespace tkcell {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_fd_ = io::open_for_reading(dir_.write("in.txt", input_));
    output_fd_ = io::create_for_writing(dir_.file("out.txt"));
  }
  void TearDown() override {
    io::close_fd(input_fd_);
    io::close_fd(output_fd_);
  }
  std::string transcript() const { return dir_.read("out.txt"); }

  testing::TempDir dir_;
  std::string input_;
  int input_fd_ = -1;
  int output_fd_ = -1;
};

TEST_F(ConsoleTest, RedirectedRecordsEndWhenTheNextBegins) {
  Console console(input_fd_, output_fd_, false);
  console.write_record({"A", "a  "});
  console.write_record({"B"});
  console.flush();
  EXPECT_EQ(transcript(), "Aa  \r\nB");
  console.close();
  EXPECT_EQ(transcript(), "Aa  \r\nB\r\n");
}

TEST_F(ConsoleTest, FirstRecordAtATerminalStartsWithCarriageReturn) {
  Console console(input_fd_, output_fd_, true);
  console.write_record({"A"});
  console.write_record({"B"});
  console.close();
  EXPECT_EQ(transcript(), "\rA\r\nB\r\n");
}

class ConsoleAnswerTest : public ConsoleTest {};

TEST_F(ConsoleAnswerTest, EndOfInputIsTheRefusedStatus) {
  Console console(input_fd_, output_fd_, false);
  std::string answer(16, ' ');
  const std::array<FreeFormTarget, 1> targets{&answer};
  try {
    console.read(targets, "the answer");
    FAIL() << "no fault";
  } catch (const RunFault& fault) {
    EXPECT_EQ(fault.status(), 12);
    EXPECT_NE(std::string(fault.what()).find("the answer"), std::string::npos);
  }
}

TEST(ConsoleAnswers, QuestionIsFlushedBeforeTheAnswerIsRead) {
  testing::TempDir dir;
  const int in = io::open_for_reading(dir.write("in.txt", "\n  'my file' rest\nnext\n"));
  const int out = io::create_for_writing(dir.file("out.txt"));
  {
    Console console(in, out, false);
    console.write_record({"  > question : "});
    std::string answer(64, ' ');
    const std::array<FreeFormTarget, 1> targets{&answer};
    console.read(targets, "a name");
    EXPECT_EQ(dir.read("out.txt"), "  > question : ");
    EXPECT_EQ(answer, "my file" + std::string(57, ' '));
    console.read(targets, "a name");
    EXPECT_EQ(answer, "next" + std::string(60, ' '));
  }
  io::close_fd(in);
  io::close_fd(out);
}

}  // namespace
}  // namespace tkcell
