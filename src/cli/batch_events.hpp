// What a batch run tells about its entries: every skip and every entry a
// slash cut short gets a warning that names the buffer file and the line;
// accepted entries go on to the optional writers.
#pragma once

#include <optional>
#include <string>

#include "cli/messages.hpp"
#include "report/parameter_csv.hpp"
#include "series/collected_series.hpp"
#include "series/series_run.hpp"

namespace tkcell {

class BatchEvents : public SeriesEvents {
 public:
  // `with_csv`: write TK_parameters.csv as well, created after the nine
  // files. `record`, when given, keeps the whole series for the end of the
  // run.
  BatchEvents(Messages& messages, std::string buffer_file_name, bool with_csv,
              CollectedSeries* record)
      : messages_(messages),
        buffer_file_name_(std::move(buffer_file_name)),
        with_csv_(with_csv),
        record_(record) {}

  void files_opened() override;
  void accepted(const Observation& observation, const EntryPlace& place,
                const FileNotes& notes) override;
  void skipped(const EntryPlace& place, const NoCell& why, const FileNotes& notes) override;
  void invalid_entry_line(long line) override;
  void file_missing(const EntryPlace& place) override;
  std::string explain_fault(const EntryPlace& place, const std::string& report) override;

  // Closes TK_parameters.csv, if the run writes it; a failure ends the run.
  void close_csv();
  long written() const { return written_; }
  long skipped_count() const { return skipped_; }
  // The report that ends the run at a missing file.
  const std::string& missing_report() const { return missing_report_; }

 private:
  std::string where(const EntryPlace& place) const;
  void warn_notes(const EntryPlace& place, const FileNotes& notes);

  Messages& messages_;
  std::string buffer_file_name_;
  bool with_csv_;
  std::optional<ParameterCsv> csv_;
  CollectedSeries* record_;
  long written_ = 0;
  long skipped_ = 0;
  std::string missing_report_;
};

// The advice for a name a slash cut short, or nothing.
std::string slash_advice(const EntryPlace& place);

}  // namespace tkcell
