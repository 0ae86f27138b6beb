// The console: standard output written as console records, standard input
// read as free-form records.
//
// A console record is a carriage-control blank followed by its texts. The
// blank is never shown: it becomes the line end that finishes the previous
// record, so a question leaves the cursor right behind its last character.
// The first record of a run gets a carriage return instead at a terminal, and
// nothing when the output is redirected. The last line end goes out when the
// console is closed at the end of the run.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "records/free_form.hpp"
#include "records/input_file.hpp"
#include "records/line_reader.hpp"
#include "records/output_file.hpp"

namespace tkcell {

class Console {
 public:
  // Console over the given descriptors (standard input and output in the
  // program; pipes in tests). `output_is_terminal` decides the first record.
  Console(int input_fd, int output_fd, bool output_is_terminal);
  // Console over the process's standard input and output.
  static Console standard();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void write_record(std::initializer_list<std::string_view> texts);
  // Reads one free-form statement. End of input, or a value that is not
  // valid, ends the run: the caller takes no read status.
  void read(std::span<const FreeFormTarget> targets, std::string_view what);
  // Sends what is buffered, so that a question is seen before input is read
  // or another program shares the console.
  void flush();
  // Writes the pending line end; the run's last console action.
  void close();

 private:
  void put(std::string_view bytes);

  InputFile input_;
  LineReader input_records_;
  OutputFile output_;
  bool output_is_terminal_;
  bool line_end_pending_ = false;
};

}  // namespace tkcell
