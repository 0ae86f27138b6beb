// Console records and console answers.
#include "records/console.hpp"

#include "records/file_io.hpp"
#include "records/read_status.hpp"
#include "records/run_fault.hpp"

namespace tkcell {

// Pairs buffered console output with free-form input. Output faults are swallowed while input
// faults end the run, since a run can finish without being seen but not without its answers. The
// flag line_end_pending_ links one record to the next and is settled by the closing call.
Console::Console(int input_fd, int output_fd, bool output_is_terminal)
    : input_(InputFile::borrow(input_fd, "the console")),
      input_records_(input_, 4096),
      output_(OutputFile::borrow(output_fd, "the console")),
      output_is_terminal_(output_is_terminal) {}

Console Console::standard() {
  // Binary mode keeps Windows from turning the "\r\n" written here into "\r\r\n".
  io::set_binary(0);
  io::set_binary(1);
  return Console(0, 1, io::is_terminal(1));
}

// Records "A" and "B" followed by close() give "A\r\nB\r\n" when redirected, and the same after a
// leading "\r" at a terminal.
void Console::write_record(std::initializer_list<std::string_view> texts) {
  if (line_end_pending_) {
    put("\r\n");
  } else if (output_is_terminal_) {
    put("\r");
  }
  line_end_pending_ = true;
  for (std::string_view text : texts) put(text);
}

// A console that cannot be written has nobody to tell: the run goes on and
// finishes its files.
void Console::put(std::string_view bytes) {
  try {
    output_.write(bytes);
  } catch (const RunFault&) {
  }
}

void Console::read(std::span<const FreeFormTarget> targets, std::string_view what) {
  flush();
  const int status = read_free_form(input_records_, targets);
  if (status == read_ok) return;
  if (status == read_end_of_file) {
    throw RunFault(exit_refused,
                   "the console input ended before " + std::string(what) + " was given");
  }
  if (status == read_io_error) {
    throw RunFault(exit_refused,
                   "the console input could not be read while waiting for " + std::string(what));
  }
  throw RunFault(exit_invalid_value, "console line " +
                                         std::to_string(input_records_.line_number()) +
                                         " is not a valid answer for " + std::string(what));
}

void Console::flush() {
  // The dialogue calls close() outside its try block, so a fault escaping from here would
  // terminate the program and lose its exit status.
  try {
    output_.flush();
  } catch (const RunFault&) {
  }
}

void Console::close() {
  if (line_end_pending_) put("\r\n");
  // With the flag cleared, a second close adds no further line end.
  line_end_pending_ = false;
  flush();
}

}  // namespace tkcell
