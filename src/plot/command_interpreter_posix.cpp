// POSIX hosts: the command line goes to /bin/sh -c, and the run waits for the
// shell. The command line holds only "curvedit " and a fixed file name.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "plot/command_interpreter.hpp"
#include "records/run_fault.hpp"

extern char** environ;

namespace tkcell {

CommandStart run_through_interpreter(const std::string& command_line) {
  std::string shell = "/bin/sh";
  std::string name = "sh";
  std::string switch_c = "-c";
  std::string command = command_line;
  char* const argv[] = {name.data(), switch_c.data(), command.data(), nullptr};
  // The plotting program gets the default signal handling back (tkcell
  // itself ignores SIGPIPE).
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int error_number =
      ::posix_spawn(&child, shell.c_str(), nullptr, &attributes, argv, environ);
  ::posix_spawnattr_destroy(&attributes);
  if (error_number != 0) throw RunFault(exit_refused, system_service_report(error_number));
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  constexpr int shell_not_found = 127;
  if (WIFEXITED(status) && WEXITSTATUS(status) == shell_not_found) {
    return CommandStart::program_not_found;
  }
  return CommandStart::ran;
}

}  // namespace tkcell
