// The equations of state of a pressure series as files: TK_eos.csv (the
// fitted parameters), TK_eos.txt (for a person), TK_fF.csv (the
// normalised pressure against the Eulerian strain at every entry) and
// TK_axial_eos.csv (the linear moduli of a, b and c).
#pragma once

#include <string>
#include <vector>

#include "analysis/eos_analysis.hpp"
#include "records/staged_files.hpp"

namespace tkcell {

inline constexpr const char* eos_csv_name = "TK_eos.csv";
inline constexpr const char* eos_text_name = "TK_eos.txt";
inline constexpr const char* ff_csv_name = "TK_fF.csv";
inline constexpr const char* axial_eos_csv_name = "TK_axial_eos.csv";
// With --svg: p(V) with the fits, and F against f.
inline constexpr const char* eos_svg_name = "TK_eos.svg";
inline constexpr const char* ff_svg_name = "TK_fF.svg";

std::vector<std::string> eos_file_names();

// Writes TK_eos.csv, TK_eos.txt and TK_axial_eos.csv, and TK_fF.csv when
// there are strains; gives the names written.
std::vector<std::string> write_eos_files(StagedFiles& staged, const EosResults& results,
                                         const std::string& title, const std::string& buffer_file);

}  // namespace tkcell
