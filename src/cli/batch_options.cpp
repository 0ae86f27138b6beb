#include "cli/batch_options.hpp"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/messages.hpp"
#include "tkcell_version.hpp"

namespace tkcell {

namespace {

constexpr const char* usage_hint = "usage: tkcell [OPTIONS] BUFFER_FILE  (tkcell --help for more)";

constexpr const char* description =
    "Unit cell and mosaicity of a temperature series, read from the processing\n"
    "files a buffer file lists, written as TK_parameters.xy and eight curve\n"
    "files TK_*.pgf. Without arguments tkcell asks for the buffer file and\n"
    "offers each curve to curvedit; with a BUFFER_FILE it runs without a\n"
    "question. Messages go to standard error; see man tkcell.";

constexpr const char* footer =
    "Exit status: 0 done, 1 an entry's file is missing, 2 usage error,\n"
    "8 or 10 an unreadable value in a DENZO file, 12 a file or command refused,\n"
    "14 an output file could not be written, 70 internal error.";

}  // namespace

std::variant<BatchOptions, int> parse_batch_options(int argc, char** argv) {
  BatchOptions options;
  CLI::App app(description, "tkcell");
  app.footer(footer);
  app.set_version_flag("-V,--version", std::string("tkcell ") + tkcell_version);
  app.add_option("BUFFER_FILE", options.buffer_file,
                 "two title lines, then one 'file temperature' entry per line")
      ->required();
  app.add_option("-C,--directory", options.directory,
                 "change to DIR first; names are then relative to DIR")
      ->type_name("DIR");
  app.add_flag("--csv", options.csv, "also write TK_parameters.csv at full precision");
  app.add_flag("--plot", options.plot, "run curvedit on each curve file at the end");
  app.add_flag("-q,--quiet", options.quiet, "no summary line");
  // A flag with an optional value: --expansion or --expansion=eulerian, so
  // that it never takes the buffer file as its value.
  std::string strain;
  app.add_flag("--expansion{lagrangian}", strain,
               "thermal expansion: principal axes and coefficients; =STRAIN is lagrangian "
               "(default), eulerian or infinitesimal")
      ->check(CLI::IsMember({"lagrangian", "eulerian", "infinitesimal"}));
  app.add_flag("--svg", options.svg, "also draw each curve file as SVG (TK_cell_a.svg ...)");
  app.add_flag("--report", options.report, "also write TK_report.html, all of it on one page");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "tkcell " << tkcell_version << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    Messages messages;
    messages.line(error.what());
    messages.line(usage_hint);
    return 2;
  }
  if (strain == "lagrangian") options.expansion = StrainKind::lagrangian;
  if (strain == "eulerian") options.expansion = StrainKind::eulerian;
  if (strain == "infinitesimal") options.expansion = StrainKind::infinitesimal;
  return options;
}

}  // namespace tkcell
