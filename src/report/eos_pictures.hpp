// The pictures of a pressure series' equations of state: p(V) of the
// entries with each fitted model drawn over them, and F against f.
#pragma once

#include <string>

#include "report/eos_files.hpp"
#include "report/svg/svg_drawing.hpp"

namespace tkcell {

// The entries' pressures against their volumes, each fit as a dashed curve
// across the volumes' range.
svg::Drawing pressure_volume_plot(const EosResults& results, const std::string& title);

// The normalised pressure F against the Eulerian strain f of every entry
// with f other than 0.
svg::Drawing normalised_pressure_plot(const EosResults& results, const std::string& title);

}  // namespace tkcell
