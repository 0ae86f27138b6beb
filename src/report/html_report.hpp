// TK_report.html: one self-contained page for a lab notebook, which opens
// offline in any browser and prints on A4. No scripts, fonts, styles or
// images from anywhere else; every value is text.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "analysis/expansion.hpp"
#include "analysis/thermal_eos.hpp"
#include "records/staged_files.hpp"
#include "report/eos_files.hpp"
#include "report/svg/svg_drawing.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

inline constexpr const char* report_name = "TK_report.html";

struct ReportContext {
  std::string title;
  std::string buffer_file;
  std::string made_at;  // when, in words (UTC): given by the caller, which reads the clock
};

// `expansion`, `eos` and `thermal`, when given, add their sections.
void write_html_report(StagedFiles& staged, const ReportContext& context,
                       const CollectedSeries& record, const std::array<svg::Drawing, 8>& curves,
                       const ExpansionResult* expansion, const EosResults* eos = nullptr,
                       const ThermalEosResults* thermal = nullptr);

}  // namespace tkcell
