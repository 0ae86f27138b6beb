// A batch run's series and analyses without its files, for a front end that
// shows the numbers itself (the Python module): the same entry loop, checks
// and steps as run_batch, their files staged and discarded.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "batch/batch_options.hpp"
#include "batch/batch_run.hpp"
#include "batch/eos_step.hpp"
#include "batch/expansion_step.hpp"
#include "batch/messages.hpp"
#include "batch/thermal_eos_step.hpp"
#include "crystal/unit_cell.hpp"
#include "formats/entry_file_reader.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

struct AnalysedSeries {
  std::string title;  // the buffer file's first line
  CollectedSeries record;
  ExpansionStep expansion;  // with --expansion
  EosStep eos;              // with --eos
  ThermalEosStep thermal;   // with --thermal-eos
  RunDivisions divisions;   // with --breaks or --segments; the breaks with an analysis
};

// The batch run of `options` up to its files: the entries read and checked,
// the series checked, the analyses asked for made; every warning said through
// `messages`. The run's files are written under temporary names in the
// current directory and removed, none put in place; `options.csv`, `svg` and
// `report` are best off. A listed file that is missing ends it with the
// batch run's report as a RunFault (status 1), as any other fault.
AnalysedSeries analyse_series(const BatchOptions& options, Messages& messages);

// One entry's file as the batch run reads it: its contents, recognised by
// content, and the cell of its doubles with volume and sds.
struct CellFile {
  FileContents contents;
  UnitCell cell;
  FileNotes notes;  // things worth a warning, each to follow the file's name
};
// The file, or why it gives no cell in the batch run's words ("x.sca is an
// unmerged scalepack file", "e.x has a line it cannot read, line 2 ...").
std::variant<CellFile, std::string> read_cell_file(const std::string& path);

// The buffer file of a list of entries: two title lines, then each file
// (quoted where it must be) with its value and, where given, its sd, as
// --make-buffer writes them.
struct ListedEntry {
  std::string file;
  double x = 0.0;
  std::optional<double> sd;
};
std::string buffer_text(const std::string& title, const std::string& second_title,
                        const std::vector<ListedEntry>& entries);

}  // namespace tkcell
