// When a report says it was made: the clock, or SOURCE_DATE_EPOCH from the
// environment. The front end reads both and gives the report the text.
#pragma once

#include <optional>
#include <string>

namespace tkcell {

// The time of the run as "2026-12-15 10:45 UTC"; SOURCE_DATE_EPOCH, when
// set, stands for the time, for reports that must be reproducible. One that
// is not a whole number of seconds within the years 1970 to 9999 is not
// used, and `warning` says so.
struct ReportTime {
  std::string text;
  std::optional<std::string> warning;
};
ReportTime report_time();

}  // namespace tkcell
