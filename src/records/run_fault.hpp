// A fault that ends the run: it carries the exit status and the report up to
// main, so that every open file is flushed and closed on the way out.
#pragma once

#include <stdexcept>
#include <string>

namespace tkcell {

// Exit statuses of a run. The values 8 and 12 are fixed by the behaviour users
// and scripts already know; the others are this program's own choice.
enum ExitStatus : int {
  exit_normal = 0,
  exit_missing_x_file = 1,      // early end: an .x file named in the buffer file is missing
  exit_usage = 2,               // a command line that does not ask for a run
  exit_warned = 3,              // a batch run with --strict gave warnings
  exit_value_text_ran_out = 8,  // a unit cell / mosaicity line ended before its values
  exit_invalid_value = 10,      // a value that is not a number where one is required
  exit_refused = 12,            // end of console input, refused file operation, no interpreter
  exit_write_failed = 14,       // a record could not be written, flushed or closed
  exit_internal = 70,           // out of memory or a defect of the program itself
};

// What becomes of the files the run writes when a fault ends it.
enum class FaultEffect {
  // They are put in place as written so far: the run ends where it stands.
  keeps_files,
  // None replaces the previous run's files: a write failed (a full disk, a
  // size limit), or writing would destroy a file the run reads.
  discards_files,
  // A signal ended the run: as discards_files, and nothing more is said.
  interrupted,
};

class RunFault : public std::runtime_error {
 public:
  RunFault(int status, const std::string& report, FaultEffect effect = FaultEffect::keeps_files)
      : std::runtime_error(report), status_(status), effect_(effect) {}
  int status() const noexcept { return status_; }
  FaultEffect effect() const noexcept { return effect_; }
  bool keeps_files() const noexcept { return effect_ == FaultEffect::keeps_files; }

 private:
  int status_;
  FaultEffect effect_;
};

}  // namespace tkcell
