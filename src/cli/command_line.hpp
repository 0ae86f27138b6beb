// The command line of tkcell run with arguments: one option table, in
// command_line.cpp, for the batch run and for --make-buffer, parsed once.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/strain_kind.hpp"

namespace tkcell {

struct BatchOptions {
  std::string buffer_file;
  std::string directory;  // -C: empty to stay where the run started
  bool csv = false;
  bool plot = false;
  bool quiet = false;
  std::optional<StrainKind> expansion;
  bool svg = false;
  bool report = false;
};

// A number directly followed by K, as in 200K or 150.5K.
inline constexpr const char* default_temperature_pattern = R"((\d+(?:\.\d+)?)K)";

struct MakeBufferOptions {
  std::vector<std::string> files;
  std::optional<std::string> title;
  std::string temperature_pattern = default_temperature_pattern;
};

// What to run, or the exit status when the run ends with the parse: 0 after
// --help or --version (shown on standard output), 2 after a usage error
// (the error and a one-line usage hint on standard error).
using Command = std::variant<BatchOptions, MakeBufferOptions, int>;
Command parse_command_line(int argc, char** argv);

}  // namespace tkcell
