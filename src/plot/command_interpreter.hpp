// Runs one command line through the platform's command interpreter and waits
// until the interpreter has ended. One implementation file per platform.
#pragma once

#include <string>

namespace tkcell {

// program_not_found: the interpreter ran but could not find the command's
// program (the POSIX shell's status 127, cmd's 9009).
enum class CommandStart { ran, not_started, program_not_found };

// Gives not_started when the interpreter named by the environment could not
// be started (the run goes on). When no interpreter can be started at all,
// the run ends: the fault with the refused-operation status and the system
// service report.
CommandStart run_through_interpreter(const std::string& command_line);

// The report when no interpreter could be started, with the C library's
// error number.
std::string system_service_report(int error_number);

}  // namespace tkcell
