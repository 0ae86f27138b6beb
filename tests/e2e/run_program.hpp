// Runs the built tkcell in a directory with a piped console: standard input
// from given bytes, standard output captured, a stand-in curvedit first on
// PATH. TKCELL_EMULATOR, when set, is put in front of the program (wine for a
// Windows build).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tkcell::testing {

struct ProgramRun {
  int exit_status = -1;
  std::string transcript;
};

// A curvedit that logs its arguments to curvedit.log in the working directory
// and shows one line on the shared console.
inline void install_curvedit_stand_in(const TempDir& dir) {
  std::filesystem::create_directories(dir.path() / "bin");
  const std::string script = dir.write("bin/curvedit",
                                       "#!/bin/sh\n"
                                       "echo \"$*\" >> curvedit.log\n"
                                       "printf '<curvedit %s>' \"$*\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

inline ProgramRun run_program(const TempDir& dir, const std::filesystem::path& work,
                              const std::string& console_input) {
  const std::string input_path = dir.write("console.in", console_input);
  const std::string output_path = dir.file("console.out");
  std::vector<std::string> words;
  if (const char* emulator = std::getenv("TKCELL_EMULATOR"); emulator && *emulator) {
    words.emplace_back(emulator);
  }
  words.emplace_back(TKCELL_BINARY);
  const std::string path_variable = (dir.path() / "bin").string() + ":" +
                                    (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(input_path.c_str(), O_RDONLY);
    const int out = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::chdir(work.c_str()) != 0) {
      ::_exit(127);
    }
    ::setenv("PATH", path_variable.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ProgramRun run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.transcript = TempDir::read_file(output_path);
  return run;
}

}  // namespace tkcell::testing
