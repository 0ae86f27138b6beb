// The breaks of a batch run's series: steps and kinks of V, a, b, c and the
// principal strains of the analysed entries, and the changes of their lattice
// symmetry, as rows of TK_breaks.csv and as the boundaries of the segments a
// run with --breaks analyses one by one.
#pragma once

#include <string>
#include <vector>

#include "analysis/lattice_symmetry.hpp"
#include "crystal/series_variable.hpp"
#include "report/breaks_files.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

struct SeriesBreaks {
  std::vector<BreakRow> rows;  // steps and kinks strongest first, then the symmetry changes
  // The x of the first entry after each step or kink, strongest first.
  std::vector<double> boundaries;
  // The analysed entries' x in ascending order, each with its lattice system.
  std::vector<double> x;
  std::vector<LatticeSystem> symmetry;
};

SeriesBreaks find_series_breaks(const CollectedSeries& record);

// "a break between 841 and 848 K", "tetragonal to orthorhombic between 50.8
// and 52.7 GPa".
std::string break_words(const BreakRow& row, SeriesVariable variable);

}  // namespace tkcell
