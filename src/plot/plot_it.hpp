// The plot offer: one yes/no question per curve file, and on "y" or "Y" the
// plotting program curvedit started on that file through the command
// interpreter, waited for before the next offer.
#pragma once

#include <string>
#include <string_view>

#include "records/console.hpp"

namespace tkcell {

inline constexpr std::size_t plot_answer_length = 16;

// The answer lives for the whole run (16 zero bytes at start-up): an answer
// line without a value (a lone slash or comma) repeats the last decision.
inline std::string initial_plot_answer() {
  return std::string(plot_answer_length, '\0');
}

// The command line for one curve file: "curvedit " and the name.
std::string plot_command_line(std::string_view file_name);

void plot_it(Console& console, std::string& answer, std::string_view file_name);

}  // namespace tkcell
