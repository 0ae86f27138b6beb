// The spontaneous strain of the low-symmetry phase as files:
// TK_spontaneous.csv, its text twin TK_spontaneous.txt with the power law of
// e_V, and (with --svg) TK_spontaneous.svg.
#pragma once

#include <string>
#include <vector>

#include "analysis/spontaneous_strain.hpp"
#include "crystal/series_variable.hpp"
#include "records/staged_files.hpp"
#include "report/svg/svg_drawing.hpp"

namespace tkcell {

inline constexpr const char* spontaneous_csv_name = "TK_spontaneous.csv";
inline constexpr const char* spontaneous_text_name = "TK_spontaneous.txt";
inline constexpr const char* spontaneous_svg_name = "TK_spontaneous.svg";

struct SpontaneousContext {
  std::string title;
  SeriesVariable variable = SeriesVariable::temperature;
  std::string transition;  // "between 841 and 848 K"
  std::string low_phase;   // which entries, and why they are the low-symmetry phase
  std::string reference;   // the other phase's entries
};

// TK_spontaneous.svg's picture: e_V and e_1, e_2, e_3 with their sds, and
// the power law of e_V where it was fitted.
svg::Drawing spontaneous_plot(const SpontaneousStrain& strain, const SpontaneousContext& context);

// Columns: x,e_V,sd_e_V,e_1,sd_e_1,e_2,sd_e_2,e_3,sd_e_3 (strains in per
// cent, an sd empty where the entry gives none); the text; the picture when
// `svg`. Gives the names written.
std::vector<std::string> write_spontaneous_files(StagedFiles& staged,
                                                 const SpontaneousStrain& strain,
                                                 const SpontaneousContext& context, bool svg);

}  // namespace tkcell
