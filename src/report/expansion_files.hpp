// The expansion analysis as files: TK_expansion.csv (the coefficients),
// TK_strain.csv (every entry) and TK_expansion.txt (for a person).
#pragma once

#include <string>
#include <vector>

#include "analysis/expansion.hpp"

namespace tkcell {

// What the text needs beyond the numbers: where they come from.
struct ExpansionContext {
  std::string title;
  std::string buffer_file;
  std::vector<std::string> files;  // of the analysed entries, in input order
  // The entries of the buffer file left out of the analysis, each with where
  // it stands and why.
  std::vector<std::string> left_out;
};

inline constexpr const char* expansion_csv_name = "TK_expansion.csv";
inline constexpr const char* strain_csv_name = "TK_strain.csv";
inline constexpr const char* expansion_text_name = "TK_expansion.txt";
inline constexpr const char* berman_csv_name = "TK_berman.csv";

// The files' names (TK_berman.csv is written with four or more distinct
// temperatures).
std::vector<std::string> expansion_file_names();

void write_expansion_files(const ExpansionResult& result, const ExpansionContext& context);

std::string_view strain_name(StrainKind kind);

}  // namespace tkcell
