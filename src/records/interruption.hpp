// Interruptions of a run by a signal (SIGINT, SIGTERM). While a run writes
// its files under temporary names, a signal only marks the run interrupted;
// the run stops at its next check, removes its temporaries and ends by the
// same signal, so the previous run's files stay whole.
#pragma once

#include <array>

namespace tkcell {

class InterruptionHandlers {
 public:
  // Installs the marking handlers; the previous ones come back when the
  // object goes.
  InterruptionHandlers();
  ~InterruptionHandlers();
  InterruptionHandlers(const InterruptionHandlers&) = delete;
  InterruptionHandlers& operator=(const InterruptionHandlers&) = delete;

 private:
  std::array<void (*)(int), 2> previous_{};  // of SIGINT and SIGTERM
};

// The signal that interrupted the run while the handlers were installed, or 0.
int interruption_signal() noexcept;

// Throws the interruption fault (status 128 + the signal) when a signal came.
void stop_if_interrupted();

// Forgets the interruption once its run has stopped: for a process that goes
// on after it (the Python module), whose next run must not stop at once.
void forget_interruption() noexcept;

// Ends the process by `signal_number` with the system's default action, as
// the signal would have ended it without the handlers; returns only where
// that action does not end the process.
void end_by_signal(int signal_number) noexcept;

// A file that grows past the size limit (ulimit -f) then fails to write with
// EFBIG, a write failure the run reports, instead of ending the process.
void ignore_file_size_signal() noexcept;

}  // namespace tkcell
