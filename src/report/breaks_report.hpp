// The report's Breaks section: how breaks are found, TK_breaks.csv's rows
// as a table, and the spontaneous strain (its picture and the power law of
// e_V) where the run has one.
#pragma once

#include <string>
#include <vector>

#include "crystal/series_variable.hpp"
#include "report/breaks_files.hpp"
#include "report/report_numbering.hpp"
#include "report/spontaneous_files.hpp"

namespace tkcell {

struct BreaksSection {
  SeriesVariable variable = SeriesVariable::temperature;
  const std::vector<BreakRow>* rows = nullptr;  // --breaks: what TK_breaks.csv holds
  std::vector<double> boundaries;               // --segments: the boundaries given
  const SpontaneousStrain* spontaneous = nullptr;
  const SpontaneousContext* spontaneous_context = nullptr;
};

void append_breaks_section(std::string& html, const BreaksSection& section, Numbering& numbers);

}  // namespace tkcell
