// The eight curve files, in the order of every per-file action of a run:
// creation, data lines, end markers, closing and plot offers.
#pragma once

#include <array>
#include <string_view>

namespace tkcell {

struct Quantity {
  std::string_view file_name;
  std::string_view code;
  std::string_view y_legend;
  // Columns 7-44 of the column line, after the series variable's head
  // (columns 1-6, "#   TK"): the value label ending in column 24, the ESD
  // label in 44.
  std::string_view column_labels;
  // The curve title before the variable's "=f(T)": "a(A)".
  std::string_view curve_quantity;
  // Beyond the nine files of the table and curves: its name in messages ("alpha"), the
  // pictures' subtitle, and its label with its unit in UTF-8 (the pictures'
  // y axis, the report's column heads).
  std::string_view name;
  std::string_view subtitle;
  std::string_view label;
};

inline constexpr std::array<Quantity, 8> quantity_table{{
    {"TK_cell_a.pgf", "cell_a", "a unit cell parameter (A)",
     "              a(A)            ESD_a(A)", "a(A)", "a", "cell edge a", "a (\xC3\x85)"},
    {"TK_cell_b.pgf", "cell_b", "b unit cell parameter (A)",
     "              b(A)            ESD_b(A)", "b(A)", "b", "cell edge b", "b (\xC3\x85)"},
    {"TK_cell_c.pgf", "cell_c", "c unit cell parameter (A)",
     "              c(A)            ESD_c(A)", "c(A)", "c", "cell edge c", "c (\xC3\x85)"},
    {"TK_cell_alpha.pgf", "cell_alpha", "alpha angle (deg.)",
     "        alpha(deg)      ESD_alpha(deg)", "alpha(deg)", "alpha", "cell angle alpha",
     "\xCE\xB1 (\xC2\xB0)"},
    {"TK_cell_beta.pgf", "cell_beta", "beta angle (deg.)", "         beta(deg)       ESD_beta(deg)",
     "beta(deg)", "beta", "cell angle beta", "\xCE\xB2 (\xC2\xB0)"},
    {"TK_cell_gamma.pgf", "cell_gamma", "gamma angle (deg.)",
     "        gamma(deg)      ESD_gamma(deg)", "gamma(deg)", "gamma", "cell angle gamma",
     "\xCE\xB3 (\xC2\xB0)"},
    {"TK_volume.pgf", "volume", "Unit cell volume (A3)", "        volume(A3)      ESD_volume(A3)",
     "volume(A3)", "volume", "cell volume", "V (\xC3\x85\xC2\xB3)"},
    {"TK_mosaicity.pgf", "mosaicity", "Crystal mosaicity (deg.)",
     "    mosaicity(deg)  ESD_mosaicity(deg)", "mosaicity(deg)", "mosaicity", "mosaicity",
     "mosaicity (\xC2\xB0)"},
}};

inline constexpr std::string_view table_file_name = "TK_parameters.xy";

}  // namespace tkcell
