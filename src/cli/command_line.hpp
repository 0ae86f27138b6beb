// The command line of tkcell run with arguments: one option table, in
// command_line.cpp, for the batch run and for --make-buffer, parsed once.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/equation_of_state.hpp"
#include "analysis/expansion.hpp"
#include "analysis/thermal_eos.hpp"
#include "crystal/series_variable.hpp"

namespace tkcell {

struct BatchOptions {
  std::string buffer_file;
  SeriesVariable series = SeriesVariable::temperature;  // the buffer file's second number
  std::string directory;                                // -C: empty to stay where the run started
  bool csv = false;
  bool plot = false;
  bool quiet = false;
  std::optional<StrainKind> expansion;
  std::vector<EosModel> eos;              // the equations of state to fit (pressure series)
  std::vector<ThermalModel> thermal_eos;  // the thermal equations of state to fit
  FitKind fit = FitKind::ols;
  // --fix: V0, K0 and K' held in the volume's fits (V0 also the x0 of the
  // volume's Berman form).
  FixedEosParameters fixed{};
  double reference_temperature = 298.15;  // T_r of the Berman form and the thermal EoS
  bool svg = false;
  bool report = false;
  bool keep_going = false;       // skip a missing or unreadable entry file
  bool strict = false;           // any warning makes the status 3
  double outlier_limit = 1.0;    // per cent; 0 switches the check off
  double outlier_sigmas = 20.0;  // far above a quarter of the limit and this many sds
  // --breaks: find the steps, kinks and symmetry changes (TK_breaks.csv) and
  // analyse the segments between the steps and kinks one by one.
  bool breaks = false;
  // --segments B1,B2,...: the analyses segment by segment, x < B before B.
  std::vector<double> segments;
};

// A number directly followed by K, as in 200K or 150.5K; by GPa in a
// pressure series.
inline constexpr const char* default_temperature_pattern = R"((\d+(?:\.\d+)?)K)";
inline constexpr const char* default_pressure_pattern = R"((\d+(?:\.\d+)?)GPa)";

// Which temperature --make-buffer takes when a file records one and its
// path shows another; the other serves when the first is absent.
enum class TemperatureSource { file, path };

struct MakeBufferOptions {
  std::vector<std::string> files;
  SeriesVariable series = SeriesVariable::temperature;
  std::optional<std::string> title;
  std::string temperature_pattern = default_temperature_pattern;
  // Not given: the file's wins, and a disagreement ends in status 3.
  std::optional<TemperatureSource> temperature_source;
  bool strict = false;  // any warning: status 1 and nothing written
};

inline constexpr const char* batch_usage_hint =
    "usage: tkcell [OPTIONS] BUFFER_FILE  (tkcell --help for more)";

// What to run, or the exit status when the run ends with the parse: 0 after
// --help or --version (shown on standard output), 2 after a usage error
// (the error and a one-line usage hint on standard error).
using Command = std::variant<BatchOptions, MakeBufferOptions, int>;
Command parse_command_line(int argc, char** argv);

}  // namespace tkcell
