// The eight curves as plots (and, with the expansion analysis, the fitted
// lines over a, b, c and V, and the principal strains): what to draw, for
// the SVG files and the report.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/expansion.hpp"
#include "report/svg/svg_drawing.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

// One plot per curve file, in the curve files' order.
std::array<svg::Drawing, 8> curve_plots(const CollectedSeries& record, const std::string& title,
                                        const ExpansionResult* expansion);

// The principal strains (per cent) against temperature with their lines.
svg::Drawing strain_plot(const ExpansionResult& expansion, const std::string& title);

// TK_cell_a.svg ... TK_mosaicity.svg: beside each curve file, its name with
// .svg for .pgf.
std::vector<std::string> curve_svg_names();

// TK_cell_a.svg ... TK_mosaicity.svg beside the curve files; gives their names.
std::vector<std::string> write_curve_svgs(const std::array<svg::Drawing, 8>& plots);

}  // namespace tkcell
