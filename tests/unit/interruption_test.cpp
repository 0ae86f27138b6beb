// A signal while the handlers are installed only marks the run interrupted;
// a process that goes on after that run (the Python module) forgets it, and
// its next run is not stopped by the old signal.
#include "records/interruption.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include "records/run_fault.hpp"

namespace tkcell {
namespace {

TEST(Interruption, ASignalMarksTheRunUntilItIsForgotten) {
  {
    const InterruptionHandlers handlers;
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_EQ(interruption_signal(), SIGINT);
    EXPECT_THROW(stop_if_interrupted(), RunFault);
  }
  // The handlers are gone; the mark stays for the front end to end by.
  EXPECT_EQ(interruption_signal(), SIGINT);
  forget_interruption();
  EXPECT_EQ(interruption_signal(), 0);
  EXPECT_NO_THROW(stop_if_interrupted());
}

}  // namespace
}  // namespace tkcell
