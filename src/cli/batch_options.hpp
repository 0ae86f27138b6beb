// The command line of a batch run. Every option a batch run knows is in the
// one table in batch_options.cpp.
#pragma once

#include <optional>
#include <string>
#include <variant>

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

// The options, or the exit status when the run ends with the parse: 0 after
// --help or --version (shown on standard output), 2 after a usage error
// (the error and a one-line usage hint on standard error).
std::variant<BatchOptions, int> parse_batch_options(int argc, char** argv);

}  // namespace tkcell
