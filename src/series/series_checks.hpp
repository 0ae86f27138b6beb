// The checks of a collected series for what real series get wrong, made
// once before the CSV, the analysis and the pictures: entries indexed in
// another setting are taken in the reference entry's (the lowest
// temperature's), and entries far from their neighbours (another crystal or
// phase) are marked to be left out of the fits; a file or a cell listed at
// two values of the variable is told.
#pragma once

#include <string>
#include <vector>

#include "analysis/series_outliers.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

// What a check found about one entry.
struct SeriesNote {
  long line = 0;  // in the buffer file
  std::string file;
  std::string text;
};

// `outlier_limits.distance`: a fraction; 0 switches the check of far
// entries off. One file or one cell listed at two values of x is a note.
// An entry with a number outside its range (value_ranges) is marked, with
// no note (the front end tells it as it reads it), and an sd of x outside
// its range is dropped.
std::vector<SeriesNote> check_series(CollectedSeries& series, OutlierLimits outlier_limits);

}  // namespace tkcell
