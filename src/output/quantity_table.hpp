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
  std::string_view
      column_line;  // 44 characters: "#   TK", value label ending in column 24, ESD label in 44
  std::string_view curve_title;
};

inline constexpr std::array<Quantity, 8> quantity_table{{
    {"TK_cell_a.pgf", "cell_a", "a unit cell parameter (A)",
     "#   TK              a(A)            ESD_a(A)", "a(A)=f(T)"},
    {"TK_cell_b.pgf", "cell_b", "b unit cell parameter (A)",
     "#   TK              b(A)            ESD_b(A)", "b(A)=f(T)"},
    {"TK_cell_c.pgf", "cell_c", "c unit cell parameter (A)",
     "#   TK              c(A)            ESD_c(A)", "c(A)=f(T)"},
    {"TK_cell_alpha.pgf", "cell_alpha", "alpha angle (deg.)",
     "#   TK        alpha(deg)      ESD_alpha(deg)", "alpha(deg)=f(T)"},
    {"TK_cell_beta.pgf", "cell_beta", "beta angle (deg.)",
     "#   TK         beta(deg)       ESD_beta(deg)", "beta(deg)=f(T)"},
    {"TK_cell_gamma.pgf", "cell_gamma", "gamma angle (deg.)",
     "#   TK        gamma(deg)      ESD_gamma(deg)", "gamma(deg)=f(T)"},
    {"TK_volume.pgf", "volume", "Unit cell volume (A3)",
     "#   TK        volume(A3)      ESD_volume(A3)", "volume(A3)=f(T)"},
    {"TK_mosaicity.pgf", "mosaicity", "Crystal mosaicity (deg.)",
     "#   TK    mosaicity(deg)  ESD_mosaicity(deg)", "mosaicity(deg)=f(T)"},
}};

inline constexpr std::string_view table_file_name = "TK_parameters.xy";

}  // namespace tkcell
