#include "records/interruption.hpp"

#include <array>
#include <csignal>
#include <string>

#include "records/run_fault.hpp"

namespace tkcell {

namespace {

// The one piece of global mutable state in the program, and a necessary one:
// a signal handler can reach nothing else, and may do nothing but set a
// lock-free flag of this type.
volatile std::sig_atomic_t interrupted_by = 0;

extern "C" void mark_interrupted(int signal_number) {
  interrupted_by = signal_number;
}

constexpr std::array<int, 2> handled{SIGINT, SIGTERM};

}  // namespace

InterruptionHandlers::InterruptionHandlers() {
  for (std::size_t i = 0; i < handled.size(); ++i) {
    previous_[i] = std::signal(handled[i], mark_interrupted);
  }
}

InterruptionHandlers::~InterruptionHandlers() {
  for (std::size_t i = 0; i < handled.size(); ++i) {
    std::signal(handled[i], previous_[i] == SIG_ERR ? SIG_DFL : previous_[i]);
  }
}

int interruption_signal() noexcept {
  return interrupted_by;
}

void stop_if_interrupted() {
  if (const int signal_number = interruption_signal()) {
    throw RunFault(
        128 + signal_number,
        "interrupted by signal " + std::to_string(signal_number) + ": no output file was changed",
        FaultEffect::interrupted);
  }
}

void forget_interruption() noexcept {
  interrupted_by = 0;
}

void end_by_signal(int signal_number) noexcept {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void ignore_file_size_signal() noexcept {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace tkcell
