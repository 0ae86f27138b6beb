#include "cli/command_line.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>

#include "cli/messages.hpp"
#include "tkcell_version.hpp"

namespace tkcell {

namespace {

constexpr const char* make_buffer_usage =
    "usage: tkcell --make-buffer [OPTIONS] FILE...  (tkcell --help for more)";

constexpr const char* footer =
    "-V: the version. Exit status: 0 done, 1 a listed file is missing, 2 usage error, 3\n"
    "warnings with --strict, 8/10 a bad DENZO value, 12 refused, 14 write failed, 70 bug.";

int usage_error(const std::string& what, const char* usage) {
  Messages messages;
  messages.line(what);
  messages.line(usage);
  return 2;
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Option values are matched without regard to case.
std::optional<StrainKind> strain_named(const std::string& given) {
  const std::string name = lowered(given);
  // A flag's value: "true" when given alone.
  if (name == "true" || name == "lagrangian") return StrainKind::lagrangian;
  if (name == "eulerian") return StrainKind::eulerian;
  if (name == "infinitesimal") return StrainKind::infinitesimal;
  return std::nullopt;
}

// A number option's range: finite, above `lowest` (or equal to it when
// `lowest_included`), at most `highest`; `off` is also taken when given (a
// value that switches a check off).
struct NumberRange {
  double lowest = 0.0;
  bool lowest_included = true;
  double highest = 0.0;
  std::optional<double> off;
  const char* says;  // the range in words, for the usage error
  // CLI11 names no hidden option in its errors: the message does.
  const char* hidden_name = "";
};

// A CLI11 validator of the option's text against `range`: nan, inf and
// values beyond it are usage errors before the run starts.
CLI::Validator in_range(const NumberRange& range) {
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        double value = 0.0;
        const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(begin, end, value);
        const std::string value_text =
            *range.hidden_name == '\0' ? text : std::string(range.hidden_name) + " " + text;
        if (error != std::errc() || stop != end) return value_text + " is not a number";
        if (range.off && value == *range.off) return {};
        const bool above_lowest = range.lowest_included ? value >= range.lowest : value > range.lowest;
        if (std::isfinite(value) && above_lowest && value <= range.highest) return {};
        return value_text + " is outside its range: " + range.says;
      },
      "");
}

// Both forms in the usage line, which says what the positionals are, so
// that the help fits a screen.
class BothUsages : public CLI::Formatter {
 public:
  std::string make_description(const CLI::App*) const override { return {}; }
  std::string make_usage(const CLI::App*, std::string) const override {
    return "Usage: tkcell [OPTIONS] BUFFER_FILE    unit cell and mosaicity of a series\n"
           "       tkcell --make-buffer [OPTIONS] FILE...     (no arguments: the dialogue)\n";
  }
  std::string make_positionals(const CLI::App*) const override { return {}; }
  // No blank line between the usage and the options: the help fits 24 lines.
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    std::string help = CLI::Formatter::make_help(app, std::move(name), mode);
    if (const std::size_t at = help.find("\n\nOptions:"); at != std::string::npos) {
      help.erase(at, 1);
    }
    return help;
  }
  // An optional value is written against the option: --expansion[=STRAIN].
  std::string make_option_opts(const CLI::Option* option) const override {
    const std::string& text = option->get_option_text();
    if (text.starts_with("[=")) return text;
    return CLI::Formatter::make_option_opts(option);
  }
};

// The parsed values, before they are sorted into one command.
struct Parsed {
  std::vector<std::string> arguments;
  BatchOptions batch;
  MakeBufferOptions make_buffer;
  bool make_buffer_asked = false;
  std::string strain;
  std::string eos;
  std::string series = "temperature";
  std::string temperature_source = "file";
  std::string fit = "ols";
};

// Options that belong to one form only, by their long names.
constexpr const char* batch_only[] = {"--fit",
                                      "--reference-temperature",
                                      "--directory",
                                      "--csv",
                                      "--plot",
                                      "--quiet",
                                      "--expansion",
                                      "--svg",
                                      "--report",
                                      "--keep-going",
                                      "--outlier-limit",
                                      "--outlier-sigmas",
                                      "--eos"};
constexpr const char* make_buffer_only[] = {"--title", "--temperature-from",
                                            "--temperature-source"};

// The series variable, by name.
std::optional<SeriesVariable> series_named(const std::string& given) {
  const std::string name = lowered(given);
  if (name == "temperature") return SeriesVariable::temperature;
  if (name == "pressure") return SeriesVariable::pressure;
  return std::nullopt;
}

// --eos's value: one model, or all three.
std::optional<std::vector<EosModel>> eos_named(const std::string& given) {
  const std::string name = lowered(given);
  if (name == "true" || name == "all") return {{EosModel::bm2, EosModel::bm3, EosModel::vinet}};
  for (const EosModel model : {EosModel::bm2, EosModel::bm3, EosModel::vinet}) {
    if (name == eos_model_name(model)) return {{model}};
  }
  return std::nullopt;
}

Command batch_command(const CLI::App& app, Parsed& parsed) {
  for (const char* name : make_buffer_only) {
    if (app.count(name) > 0)
      return usage_error(std::string(name) + " needs --make-buffer", batch_usage_hint);
  }
  // --expansion eulerian series.buf: the strain taken for a second buffer file.
  if (parsed.arguments.size() == 2 && app.count("--expansion") > 0 &&
      strain_named(parsed.arguments.front()) && parsed.strain == "true") {
    return usage_error("--expansion takes its strain after an equals sign: write --expansion=" +
                           lowered(parsed.arguments.front()),
                       batch_usage_hint);
  }
  // --eos all series.buf: the model, written after a blank as people do, is
  // taken as --eos's value (its names are a closed list).
  if (parsed.arguments.size() == 2 && app.count("--eos") > 0 && parsed.eos == "true" &&
      lowered(parsed.arguments.front()) != "true" && eos_named(parsed.arguments.front())) {
    parsed.eos = parsed.arguments.front();
    parsed.arguments.erase(parsed.arguments.begin());
  }
  if (parsed.arguments.size() != 1) {
    return usage_error(
        parsed.arguments.empty()
            ? "BUFFER_FILE is required"
            : "one BUFFER_FILE only, " + std::to_string(parsed.arguments.size()) + " given",
        batch_usage_hint);
  }
  parsed.batch.buffer_file = parsed.arguments.front();
  if (lowered(parsed.fit) == "wls") {
    parsed.batch.fit = FitKind::wls;
  } else if (lowered(parsed.fit) != "ols") {
    return usage_error("--fit: " + parsed.fit + " is neither ols nor wls", batch_usage_hint);
  }
  if (!parsed.eos.empty()) {
    const auto models = eos_named(parsed.eos);
    if (!models) {
      return usage_error("--eos: " + parsed.eos + " is not bm2, bm3, vinet or all",
                         batch_usage_hint);
    }
    if (parsed.batch.series != SeriesVariable::pressure) {
      return usage_error("--eos needs --series pressure", batch_usage_hint);
    }
    parsed.batch.eos = *models;
  }
  if (parsed.batch.series == SeriesVariable::pressure && app.count("--reference-temperature") > 0) {
    return usage_error("--reference-temperature belongs to a temperature series", batch_usage_hint);
  }
  if (!parsed.strain.empty()) {
    parsed.batch.expansion = strain_named(parsed.strain);
    if (!parsed.batch.expansion) {
      return usage_error("--expansion: " + parsed.strain +
                             " is not a strain (lagrangian, eulerian or infinitesimal)",
                         batch_usage_hint);
    }
  }
  return parsed.batch;
}

Command make_buffer_command(const CLI::App& app, Parsed& parsed) {
  for (const char* name : batch_only) {
    if (app.count(name) > 0) {
      return usage_error(std::string(name) + " is not an option of --make-buffer",
                         make_buffer_usage);
    }
  }
  if (parsed.arguments.empty()) return usage_error("FILE is required", make_buffer_usage);
  parsed.make_buffer.files = std::move(parsed.arguments);
  parsed.make_buffer.strict = parsed.batch.strict;
  if (app.count("--temperature-source") == 0) {
    parsed.make_buffer.temperature_source.reset();
  } else if (lowered(parsed.temperature_source) == "file") {
    parsed.make_buffer.temperature_source = TemperatureSource::file;
  } else if (lowered(parsed.temperature_source) == "path") {
    parsed.make_buffer.temperature_source = TemperatureSource::path;
  } else {
    return usage_error(
        "--temperature-source: " + parsed.temperature_source + " is neither file nor path",
        make_buffer_usage);
  }
  return parsed.make_buffer;
}

// --series, for both forms.
std::optional<int> read_series(Parsed& parsed, const char* usage) {
  const std::optional<SeriesVariable> series = series_named(parsed.series);
  if (!series) {
    return usage_error("--series: " + parsed.series + " is neither temperature nor pressure",
                       usage);
  }
  parsed.batch.series = *series;
  parsed.make_buffer.series = *series;
  return std::nullopt;
}

}  // namespace

Command parse_command_line(int argc, char** argv) {
  Parsed parsed;
  CLI::App app("", "tkcell");
  // -h works as ever; its line would push the help past a screen.
  app.set_help_flag("-h,--help", "this help (man tkcell tells everything)")->group("");
  app.formatter(std::make_shared<BothUsages>());
  app.footer(footer);
  // -V as well; the footer names it.
  app.set_version_flag("-V,--version", std::string("tkcell ") + tkcell_version)->group("");
  app.add_option("BUFFER_FILE", parsed.arguments,
                 "two title lines, then 'file temperature' per line")
      ->type_name("");
  app.add_option("-C,--directory", parsed.batch.directory,
                 "change to DIR first; names are then relative to DIR")
      ->type_name("DIR");
  app.add_flag("--csv", parsed.batch.csv, "also write TK_parameters.csv, full precision");
  app.add_flag("--plot", parsed.batch.plot, "run curvedit on each curve file at the end");
  app.add_flag("-q,--quiet", parsed.batch.quiet, "no summary line");
  // A flag with an optional value: --expansion or --expansion=eulerian, so
  // that it never takes the buffer file as its value.
  app.add_flag("--expansion", parsed.strain,
               "thermal expansion; STRAIN: lagrangian (default), eulerian, infinitesimal")
      ->option_text("[=STRAIN]");
  app.add_option("--series", parsed.series,
                 "the second number of an entry: temperature (K, default) or pressure (GPa)")
      ->type_name("VARIABLE");
  app.add_flag("--eos", parsed.eos,
               "with --series pressure: fit bm2, bm3, vinet or all (default) to p(V)")
      ->option_text("[=MODEL]");
  app.add_option("--fit", parsed.fit, "ols (default, HC0 errors) or wls (1/sd^2 weights)")
      ->type_name("KIND");
  app.add_option("--reference-temperature", parsed.batch.reference_temperature,
                 "T_r of the Berman form, K (default 298.15)")
      ->type_name("K")
      ->check(in_range({0.0, false, 1e4, std::nullopt, "above 0 K, at most 10000 K"}));
  app.add_flag("--svg", parsed.batch.svg, "also draw each curve as SVG (TK_cell_a.svg ...)");
  app.add_flag("--report", parsed.batch.report, "also write TK_report.html");
  app.add_flag("--keep-going", parsed.batch.keep_going,
               "skip an entry whose file is missing or unreadable");
  app.add_flag("--strict", parsed.batch.strict, "exit 3 after any warning");
  app.add_option("--outlier-limit", parsed.batch.outlier_limit,
                 "far above this % (default 1; 0: off), or 1/4 of it and --outlier-sigmas sds")
      ->type_name("PCT")
      ->check(in_range({1e-3, true, 100.0, 0.0, "0 (off), or 0.001 to 100 per cent"}));
  // Its line would push the help past a screen; --outlier-limit's names it.
  app.add_option("--outlier-sigmas", parsed.batch.outlier_sigmas,
                 "far above a quarter of the limit and N of its sds (default 20)")
      ->type_name("N")
      ->check(in_range({0.1, true, 1000.0, std::nullopt, "0.1 to 1000", "--outlier-sigmas"}))
      ->group("");
  app.add_flag("--make-buffer", parsed.make_buffer_asked,
               "write a buffer file for the FILEs to standard output");
  app.add_option("--title", parsed.make_buffer.title,
                 "with --make-buffer: line 1 (default: the files' common folder)")
      ->type_name("TEXT");
  app.add_option("--temperature-from", parsed.make_buffer.temperature_pattern,
                 "with --make-buffer: a temperature in the path (default: a number before K)")
      ->type_name("REGEX");
  app.add_option("--temperature-source", parsed.temperature_source,
                 "with --make-buffer: file (default) or path wins")
      ->type_name("WHICH");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "tkcell " << tkcell_version << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    std::string_view what = error.what();
    if (what.starts_with(": ")) what.remove_prefix(2);  // a hidden option's error
    return usage_error(std::string(what),
                       parsed.make_buffer_asked ? make_buffer_usage : batch_usage_hint);
  }
  const char* usage = parsed.make_buffer_asked ? make_buffer_usage : batch_usage_hint;
  if (const std::optional<int> status = read_series(parsed, usage)) return *status;
  if (parsed.make_buffer_asked && app.count("--temperature-from") == 0 &&
      parsed.make_buffer.series == SeriesVariable::pressure) {
    parsed.make_buffer.temperature_pattern = default_pressure_pattern;
  }
  return parsed.make_buffer_asked ? make_buffer_command(app, parsed) : batch_command(app, parsed);
}

}  // namespace tkcell
