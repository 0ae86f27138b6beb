// The plot offer for one curve file.
#include "plot/plot_it.hpp"

#include <array>

#include "plot/command_interpreter.hpp"
#include "records/fixed_field.hpp"
#include "records/text.hpp"

namespace tkcell {

namespace {
// Asks about one curve file and, on a yes, hands a curvedit command to the interpreter. The
// caller's answer string carries the decision from one offer to the next.
constexpr std::size_t command_buffer_length = 128;
}

std::string plot_command_line(std::string_view file_name) {
  const Field two_texts[] = {{FieldKind::character}, {FieldKind::character}};
  const FieldValue values[] = {std::string_view("curvedit "), f_trim(file_name)};
  const std::string buffer = format_in_memory(two_texts, values, command_buffer_length);
  // Trailing blanks are cut, so "TK_cell_a.pgf" gives exactly "curvedit TK_cell_a.pgf".
  return std::string(f_trim(buffer));
}

void plot_it(Console& console, std::string& answer, std::string_view file_name) {
  const std::string_view name = f_trim(file_name);
  console.write_record({"   . ", name, " file has been created: plot it (y/n) ?  "});
  const std::array<FreeFormTarget, 1> targets{&answer};
  console.read(targets, "the answer to the plot question");
  // Anything else counts as no, including "yes" and the zero bytes the answer starts with.
  if (f_ccomp(answer, "y") != 0 && f_ccomp(answer, "Y") != 0) return;

  const std::string command = plot_command_line(name);
  console.flush();  // the question stays above whatever the plotting program shows
  // Only a failed start is reported; after program_not_found the offer simply ends.
  if (run_through_interpreter(command) == CommandStart::not_started) {
    console.write_record({" !! the plotting command could not be started: ", command, " !!"});
  }
}

}  // namespace tkcell
