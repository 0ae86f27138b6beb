// What a batch run tells about its entries: every skip and every entry a
// slash cut short gets a warning that names the buffer file and the line;
// accepted entries go on to the optional writers.
#pragma once

#include <string>

#include "cli/messages.hpp"
#include "report/parameter_csv.hpp"
#include "series/entry_loop.hpp"
#include "series/series_record.hpp"

namespace tkcell {

class BatchEvents : public SeriesEvents {
 public:
  // `record`, when given, keeps the whole series for the end of the run.
  BatchEvents(Messages& messages, std::string buffer_file_name, ParameterCsv* csv,
              SeriesRecord* record)
      : messages_(messages),
        buffer_file_name_(std::move(buffer_file_name)),
        csv_(csv),
        record_(record) {}

  void accepted(const Observation& observation, const EntryPlace& place,
                const FileNotes& notes) override;
  void skipped(const EntryPlace& place, const NoCell& why, const FileNotes& notes) override;
  void invalid_entry_line(long line) override;
  void file_missing(const EntryPlace& place) override;
  std::string explain_fault(const EntryPlace& place, const std::string& report) override;

  long written() const { return written_; }
  long skipped_count() const { return skipped_; }
  // The report that ends the run at a missing file.
  const std::string& missing_report() const { return missing_report_; }

 private:
  std::string where(const EntryPlace& place) const;
  void warn_notes(const EntryPlace& place, const FileNotes& notes);

  Messages& messages_;
  std::string buffer_file_name_;
  ParameterCsv* csv_;
  SeriesRecord* record_;
  long written_ = 0;
  long skipped_ = 0;
  std::string missing_report_;
};

// The advice for a name a slash cut short, or nothing.
std::string slash_advice(const EntryPlace& place);

}  // namespace tkcell
