#include "cli/batch_events.hpp"

#include <cmath>

#include "text_writing/number_text.hpp"

namespace tkcell {

namespace {
// A file's own temperature further than this from the buffer file's is told.
constexpr double temperature_tolerance = 0.5;
constexpr const char* invalid_entry_reason =
    "not a valid entry; it and the lines after it are ignored";
}  // namespace

std::string slash_advice(const EntryPlace& place) {
  if (!place.slash_cut_quoted) return {};
  return " (the name ended at a slash, which ends an entry; for a path write it quoted: " +
         *place.slash_cut_quoted + ")";
}

std::string BatchEvents::where(const EntryPlace& place) const {
  return at_buffer_line(buffer_file_name_, place.line);
}

void BatchEvents::warn_notes(const EntryPlace& place, const FileNotes& notes) {
  for (const std::string& note : notes) messages_.warning(where(place) + place.name + ": " + note);
}

void BatchEvents::files_opened() {
  if (with_csv_) csv_.emplace();
}

void BatchEvents::close_csv() {
  if (csv_) csv_->close();
}

void BatchEvents::accepted(const Observation& observation, const EntryPlace& place,
                           const FileNotes& notes) {
  ++written_;
  warn_notes(place, notes);
  if (const std::optional<double> recorded = observation.contents.file_temperature;
      recorded && std::fabs(*recorded - observation.temperature.value) > temperature_tolerance) {
    messages_.warning(where(place) + place.name + " records " + shortest_text(*recorded) +
                      " K, the buffer file gives " + shortest_text(observation.temperature.value) +
                      " K; the buffer file's is used");
  }
  if (place.slash_cut_quoted) {
    messages_.warning(where(place) + "read as " + place.name + slash_advice(place));
  }
  if (csv_) csv_->write_row(observation);
  if (record_ != nullptr) {
    record_->accepted.push_back(observation);
    record_->entries.push_back(
        {place.line, place.name, std::string(observation.contents.format), place.temperature, ""});
  }
}

void BatchEvents::skipped(const EntryPlace& place, const NoCell& why, const FileNotes& notes) {
  ++skipped_;
  warn_notes(place, notes);
  if (record_ != nullptr) {
    record_->entries.push_back({place.line, place.name, "", place.temperature, why.reason});
  }
  messages_.warning(where(place) + place.name + " " + why.reason + "; entry skipped" +
                    slash_advice(place));
}

void BatchEvents::invalid_entry_line(long line) {
  if (record_ != nullptr) {
    record_->entries.push_back({line, "", "", 0.0, invalid_entry_reason});
  }
  messages_.warning(at_buffer_line(buffer_file_name_, line) + invalid_entry_reason);
}

void BatchEvents::file_missing(const EntryPlace& place) {
  missing_report_ = where(place) + place.name + " does not exist" + slash_advice(place) +
                    "; the run stopped there";
}

std::string BatchEvents::explain_fault(const EntryPlace& place, const std::string& report) {
  return where(place) + report + slash_advice(place);
}

}  // namespace tkcell
