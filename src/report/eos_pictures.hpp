// The pictures of a pressure series' equations of state: p(V) of the
// entries with each fitted model drawn over them, and F against f.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "report/eos_files.hpp"
#include "report/svg/svg_drawing.hpp"
#include "series/collected_series.hpp"

namespace tkcell {

// The entries the fits leave out as (V, p) points, one series per reason,
// open; empty when every entry is fitted.
std::vector<svg::Series> left_out_volumes(const CollectedSeries& record);

// The entries' pressures (black, error bars from sd p and sd V) against
// their volumes, each fit as a curve of its own colour across the volumes'
// range with its 1-sigma band (delta method from the fit's covariance), the
// entries left out open, and below every fit's residuals p_obs - p_calc.
svg::Drawing pressure_volume_plot(const EosResults& results, const std::string& title,
                                  std::span<const svg::Series> left_out = {});

// The normalised pressure F against the Eulerian strain f of every entry
// that has an F (p > 0, |f| >= 1e-4), with the bm3 fit's line F = K0 (1 +
// 3/2 (K' - 4) f) and its band where bm3 was fitted, and its residuals;
// the entries of `left_out` (V, p) that have an F against the same V0 open.
svg::Drawing normalised_pressure_plot(const EosResults& results, const std::string& title,
                                      std::span<const svg::Series> left_out = {});

// The p-V band's sd at V by the delta method: sqrt(g^T C g), g the
// gradient of p(V) in the fit's parameters.
double eos_pressure_sd(const EosFit& fit, double volume);

// The bm3 line of F against f, K0 (1 + 3/2 (K' - 4) f), and its sd by the
// delta method from the fit's covariance of K0 and K'.
double bm3_normalised_pressure(const EosFit& fit, double f);
double bm3_normalised_pressure_sd(const EosFit& fit, double f);

}  // namespace tkcell
