// Windows: the interpreter named by COMSPEC is started with CreateProcessA and
// waited for; without COMSPEC the C library's system() runs the command.
//
// The COMSPEC value is passed as the program to start as well as at the head
// of the command line: with the command line alone, Windows splits an
// unquoted path with blanks ("C:\Program Files\...") at the first blank and
// could start a different program.
#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "plot/command_interpreter.hpp"
#include "records/run_fault.hpp"

namespace tkcell {

CommandStart run_through_interpreter(const std::string& command_line) {
  const char* const comspec = std::getenv("COMSPEC");
  if (comspec == nullptr) {
    errno = 0;
    if (std::system(command_line.c_str()) == -1) {
      throw RunFault(exit_refused, system_service_report(errno));
    }
    return CommandStart::ran;
  }
  const std::string interpreter = comspec;
  std::string full_line = interpreter + " /c " + command_line;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(interpreter.c_str(), full_line.data(), nullptr, nullptr, FALSE,
                      NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
    return CommandStart::not_started;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  constexpr DWORD command_not_recognised = 9009;
  return exit_code == command_not_recognised ? CommandStart::program_not_found : CommandStart::ran;
}

}  // namespace tkcell
