#include "cli/batch_options.hpp"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/messages.hpp"
#include "tkcell_version.hpp"

namespace tkcell {

namespace {

constexpr const char* usage_hint = "usage: tkcell [OPTIONS] BUFFER_FILE  (tkcell --help for more)";

constexpr const char* description =
    "Unit cell and mosaicity of a temperature series, written as TK_parameters.xy\n"
    "and eight TK_*.pgf curves. Without arguments tkcell asks; see man tkcell.";

constexpr const char* footer =
    "Exit status: 0 done, 1 a listed file is missing, 2 usage error, 8 or 10 a bad\n"
    "DENZO value, 12 refused, 14 a write failed, 70 internal error.";

int usage_error(const std::string& what) {
  Messages messages;
  messages.line(what);
  messages.line(usage_hint);
  return 2;
}

}  // namespace

std::variant<BatchOptions, int> parse_batch_options(int argc, char** argv) {
  BatchOptions options;
  CLI::App app(description, "tkcell");
  app.footer(footer);
  app.set_version_flag("-V,--version", std::string("tkcell ") + tkcell_version);
  app.add_option("BUFFER_FILE", options.buffer_file,
                 "two title lines, then 'file temperature' per line")
      ->required()
      ->type_name("");
  app.add_option("-C,--directory", options.directory,
                 "change to DIR first; names are then relative to DIR")
      ->type_name("DIR");
  app.add_flag("--csv", options.csv, "also write TK_parameters.csv, full precision");
  app.add_flag("--plot", options.plot, "run curvedit on each curve file at the end");
  app.add_flag("-q,--quiet", options.quiet, "no summary line");
  // A flag with an optional value: --expansion or --expansion=eulerian, so
  // that it never takes the buffer file as its value.
  std::string strain;
  app.add_flag("--expansion", strain,
               "thermal expansion; STRAIN: lagrangian (default), eulerian, infinitesimal")
      ->option_text("[=STRAIN]");
  app.add_flag("--svg", options.svg, "also draw each curve as SVG (TK_cell_a.svg ...)");
  app.add_flag("--report", options.report, "also write TK_report.html");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "tkcell " << tkcell_version << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  // A flag's value: "true" when given alone.
  if (strain == "true" || strain == "lagrangian") {
    options.expansion = StrainKind::lagrangian;
  } else if (strain == "eulerian") {
    options.expansion = StrainKind::eulerian;
  } else if (strain == "infinitesimal") {
    options.expansion = StrainKind::infinitesimal;
  } else if (!strain.empty()) {
    return usage_error("--expansion: " + strain +
                       " is not a strain (lagrangian, eulerian or infinitesimal)");
  }
  return options;
}

}  // namespace tkcell
