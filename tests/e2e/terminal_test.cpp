// At a terminal the first console record starts with a carriage return, and
// a question leaves the cursor right behind its last character.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

// Everything the program shows until it waits for input (no byte for 300 ms
// once it has begun; a sanitizer build under load may take seconds to start).
std::string read_until_quiet(int master) {
  std::string shown;
  char buffer[4096];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, shown.empty() ? 10000 : 300) <= 0) return shown;
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) return shown;
    shown.append(buffer, static_cast<std::size_t>(got));
  }
}

TEST(Terminal, FirstRecordStartsWithCarriageReturnAndThePromptWaits) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    termios raw{};
    ::tcgetattr(0, &raw);
    ::cfmakeraw(&raw);  // the bytes as the program writes them, no echo
    ::tcsetattr(0, TCSANOW, &raw);
    ::signal(SIGHUP, SIG_IGN);  // closing the terminal below must read as its end, not kill
    ::execl(TKCELL_DEFAULT_BINARY, TKCELL_DEFAULT_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::string shown = read_until_quiet(master);
  const std::string rule = " ----------------------------------------------------------";
  EXPECT_EQ(shown.substr(0, 1 + rule.size() + 2), "\r" + rule + "\r\n");
  EXPECT_TRUE(shown.ends_with(rule + "\r\n \r\n  > Enter buffer file        : ")) << shown;
  ::close(master);  // the console ends: the run stops with the refused status
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 12);
}

}  // namespace
