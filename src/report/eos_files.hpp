// The equations of state of a pressure series as files: TK_eos.csv (the
// fitted parameters), TK_eos.txt (for a person) and TK_fF.csv (the
// normalised pressure against the Eulerian strain at every entry).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/equation_of_state.hpp"

namespace tkcell {

inline constexpr const char* eos_csv_name = "TK_eos.csv";
inline constexpr const char* eos_text_name = "TK_eos.txt";
inline constexpr const char* ff_csv_name = "TK_fF.csv";
// With --svg: p(V) with the fits, and F against f.
inline constexpr const char* eos_svg_name = "TK_eos.svg";
inline constexpr const char* ff_svg_name = "TK_fF.svg";

// One entry's f and F against the V0 of a fit, with their uncertainties
// from the volume's (V0 taken as exact, the pressure's unknown).
struct StrainPoint {
  std::string file;
  double pressure = 0.0;
  double volume = 0.0;
  double f = 0.0;
  std::optional<double> f_sd;
  std::optional<double> normalised;  // F; nothing at f = 0
  std::optional<double> normalised_sd;
};

struct EosResults {
  std::vector<EosFit> fits;
  std::vector<std::string> failures;  // "bm3: why" for each model without a fit
  FitKind fit = FitKind::ols;
  // f and F at every entry, in pressure order, against the V0 of
  // `strain_model`'s fit; empty when no fit gives a V0.
  std::optional<EosModel> strain_model;
  std::vector<StrainPoint> strains;
};

std::vector<std::string> eos_file_names();

// Writes TK_eos.csv and TK_eos.txt, and TK_fF.csv when there are strains;
// gives the names written.
std::vector<std::string> write_eos_files(const EosResults& results, const std::string& title,
                                         const std::string& buffer_file);

}  // namespace tkcell
