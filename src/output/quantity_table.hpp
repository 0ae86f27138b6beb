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
};

inline constexpr std::array<Quantity, 8> quantity_table{{
    {"TK_cell_a.pgf", "cell_a", "a unit cell parameter (A)",
     "              a(A)            ESD_a(A)", "a(A)"},
    {"TK_cell_b.pgf", "cell_b", "b unit cell parameter (A)",
     "              b(A)            ESD_b(A)", "b(A)"},
    {"TK_cell_c.pgf", "cell_c", "c unit cell parameter (A)",
     "              c(A)            ESD_c(A)", "c(A)"},
    {"TK_cell_alpha.pgf", "cell_alpha", "alpha angle (deg.)",
     "        alpha(deg)      ESD_alpha(deg)", "alpha(deg)"},
    {"TK_cell_beta.pgf", "cell_beta", "beta angle (deg.)", "         beta(deg)       ESD_beta(deg)",
     "beta(deg)"},
    {"TK_cell_gamma.pgf", "cell_gamma", "gamma angle (deg.)",
     "        gamma(deg)      ESD_gamma(deg)", "gamma(deg)"},
    {"TK_volume.pgf", "volume", "Unit cell volume (A3)", "        volume(A3)      ESD_volume(A3)",
     "volume(A3)"},
    {"TK_mosaicity.pgf", "mosaicity", "Crystal mosaicity (deg.)",
     "    mosaicity(deg)  ESD_mosaicity(deg)", "mosaicity(deg)"},
}};

inline constexpr std::string_view table_file_name = "TK_parameters.xy";

}  // namespace tkcell
