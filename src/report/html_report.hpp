// TK_report.html: one self-contained page for a lab notebook, which opens
// offline in any browser and prints on A4. No scripts, fonts, styles or
// images from anywhere else; every value is text.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "analysis/expansion.hpp"
#include "records/staged_files.hpp"
#include "report/eos_files.hpp"
#include "report/svg/svg_drawing.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

inline constexpr const char* report_name = "TK_report.html";

struct ReportContext {
  std::string title;
  std::string buffer_file;
  std::string made_at;  // when, in words (UTC)
};

// `expansion` and `eos`, when given, add their sections.
void write_html_report(StagedFiles& staged, const ReportContext& context,
                       const CollectedSeries& record, const std::array<svg::Drawing, 8>& curves,
                       const ExpansionResult* expansion, const EosResults* eos = nullptr);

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
