// The thermal equations of state as files: TK_thermal_eos.csv (every
// parameter of every fit, in long form) and TK_thermal_eos.txt (for a
// person: the fits, their AICc and the preferred model of each quantity).
#pragma once

#include <string>
#include <vector>

#include "analysis/thermal_eos.hpp"
#include "records/staged_files.hpp"

namespace tkcell {

inline constexpr const char* thermal_eos_csv_name = "TK_thermal_eos.csv";
inline constexpr const char* thermal_eos_text_name = "TK_thermal_eos.txt";

std::vector<std::string> thermal_eos_file_names();

// Writes both files; gives their names.
std::vector<std::string> write_thermal_eos_files(StagedFiles& staged,
                                                 const ThermalEosResults& results,
                                                 const std::string& title,
                                                 const std::string& buffer_file);

}  // namespace tkcell
