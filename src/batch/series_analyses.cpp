#include "batch/series_analyses.hpp"

#include <cmath>

#include "batch/batch_events.hpp"
#include "batch/batch_run.hpp"
#include "batch/run_files.hpp"
#include "formats/any_format_reader.hpp"
#include "input/buffer_file.hpp"
#include "records/input_file.hpp"
#include "records/run_fault.hpp"
#include "records/staged_files.hpp"
#include "series/series_run.hpp"
#include "text_writing/csv_fields.hpp"

namespace tkcell {

AnalysedSeries analyse_series(const BatchOptions& options, Messages& messages) {
  AnalysedSeries analysed;
  analysed.record.variable = options.series;
  // Doubles always: the numbers are what the CSV would hold.
  formats::AnyFormatReader reader(true);
  BatchEvents events(messages, options.buffer_file, options.keep_going, &analysed.record,
                     options.series);
  StagedFiles staged;
  try {
    const SeriesRun run = run_series(options.buffer_file, reader, events, staged, options.series);
    analysed.title = run.title;
    if (run.end == SeriesEnd::file_missing)
      throw RunFault(exit_missing_x_file, events.missing_report());
    write_the_rest(staged, options, run, analysed.record, events, analysed.expansion, analysed.eos,
                   analysed.thermal, analysed.divisions, messages);
  } catch (...) {
    discard_staged(staged, messages);
    throw;
  }
  discard_staged(staged, messages);
  return analysed;
}

std::variant<CellFile, std::string> read_cell_file(const std::string& path) {
  formats::AnyFormatReader reader(true);
  CellFile read;
  CellOrReason contents = NoCell{};
  try {
    contents = reader.read(InputFile::open(path), read.notes);
  } catch (const RunFault& fault) {
    return std::string(fault.what());
  }
  const std::string name = cut_for_message(path);
  if (const NoCell* none = std::get_if<NoCell>(&contents)) return name + " " + none->reason;
  read.contents = std::get<FileContents>(std::move(contents));
  // The batch run's skip rule, then the cell of the doubles.
  if (const std::optional<std::string> why = skip_reason(read.contents)) return name + " " + *why;
  read.cell = doubles_cell(read.contents);
  return read;
}

std::string buffer_text(const std::string& title, const std::string& second_title,
                        const std::vector<ListedEntry>& entries) {
  std::string text = title + "\n" + second_title + "\n";
  for (const ListedEntry& entry : entries) {
    text += quoted_entry_name(entry.file) + " " + csv_number(entry.x);
    if (entry.sd && std::isfinite(*entry.sd)) text += " " + csv_number(*entry.sd);
    text += "\n";
  }
  return text;
}

}  // namespace tkcell
