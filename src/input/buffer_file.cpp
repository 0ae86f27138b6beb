// Title lines, counting pass and entries of the buffer file.
#include "input/buffer_file.hpp"

#include <array>
#include <limits>

#include "records/free_form.hpp"
#include "records/read_status.hpp"
#include "records/run_fault.hpp"

namespace tkcell {

namespace {

// The line number serves only the fault text: an end of file here tells the user that two title
// lines are needed, and any other status names the line that could not be read.
void read_title_line(BufferFile& buffer, std::string& text, int line) {
  const int status = buffer.lines().read_line_into(text);
  if (status == read_ok) return;
  if (status == read_end_of_file) {
    throw RunFault(exit_refused, "the buffer file " + buffer.name() +
                                     " ends before its title line " + std::to_string(line) +
                                     ": it needs two title lines");
  }
  throw RunFault(exit_refused, "line " + std::to_string(line) + " of the buffer file " +
                                   buffer.name() + " could not be read");
}

}  // namespace

void read_title_lines(BufferFile& buffer, std::string& title_line, std::string& second_title_line) {
  // Both texts are reset to 128 blanks before the first read, so nothing a caller left in them
  // survives, whatever its length.
  title_line.assign(title_length, ' ');
  second_title_line.assign(title_length, ' ');
  read_title_line(buffer, title_line, 1);
  read_title_line(buffer, second_title_line, 2);
}

std::int32_t counting_pass(BufferFile& buffer, std::string& title_line,
                           std::string& second_title_line) {
  std::int32_t count = 0;
  std::string line(title_length, ' ');
  // Counting starts wherever the reader stands, so the title lines must have been read already:
  // with two titles and three entries it gives 3, but from the top of the file it would give 5.
  while (buffer.lines().read_line_into(line) == read_ok) {
    // The count stops at the largest 32-bit value instead of overflowing, while the loop still
    // runs on to the end.
    if (count < std::numeric_limits<std::int32_t>::max()) ++count;
  }
  if (!buffer.lines().rewind()) {
    throw RunFault(exit_refused, "the buffer file " + buffer.name() +
                                     " cannot be read a second time (is it a pipe?)");
  }
  // Reading the titles again puts the reader back before the first entry.
  read_title_lines(buffer, title_line, second_title_line);
  return count;
}

int read_buffer_entry(BufferFile& buffer, std::string& entry_name, float& temperature) {
  // The targets are pointers, so the reader writes straight into the caller's variables, in the
  // order the entry lists them.
  const std::array<FreeFormTarget, 2> targets{&entry_name, &temperature};
  return read_free_form(buffer.lines(), targets);
}

int read_buffer_entry(BufferFile& buffer, std::string& entry_name, RealWithText& temperature,
                      StatementEnd* end) {
  const std::array<FreeFormTarget, 2> targets{&entry_name, &temperature};
  return read_free_form(buffer.lines(), targets, end);
}

std::string quoted_entry_name(std::string_view name) {
  std::string quoted = "'";
  for (const char c : name) {
    // For example p'1.x becomes 'p''1.x'.
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

}  // namespace tkcell
