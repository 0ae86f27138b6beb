#include "report/eos_pictures.hpp"

#include <algorithm>

namespace tkcell {

namespace {

// Points along each fitted curve: enough for a smooth line at 640 px.
constexpr int curve_points = 60;

}  // namespace

svg::Drawing pressure_volume_plot(const EosResults& results, const std::string& title) {
  svg::Drawing drawing{title,     "equations of state", "V (\xC3\x85\xC2\xB3)", "p (GPa)", {},
                       "plot eos"};
  svg::Series data{"entries", {}, true, false, std::size_t{0}};
  for (const FfPoint& point : results.strains) {
    data.points.push_back({point.volume, point.pressure, std::nullopt});
  }
  drawing.series.push_back(data);
  if (data.points.empty()) return drawing;
  const auto [low, high] =
      std::minmax_element(data.points.begin(), data.points.end(),
                          [](const svg::Point& l, const svg::Point& r) { return l.x < r.x; });
  const double from = low->x, to = high->x;
  std::size_t colour = 1;
  for (const EosFit& fit : results.fits) {
    svg::Series curve{std::string(eos_model_name(fit.model)), {}, false, true, colour++};
    for (int i = 0; i <= curve_points; ++i) {
      const double v = from + (to - from) * i / curve_points;
      curve.points.push_back({v, eos_pressure(fit.model, fit.value, v), std::nullopt});
    }
    drawing.series.push_back(std::move(curve));
  }
  return drawing;
}

svg::Drawing normalised_pressure_plot(const EosResults& results, const std::string& title) {
  svg::Drawing drawing{title, "normalised pressure against Eulerian strain, sd from V",
                       "f",   "F (GPa)",
                       {},    "plot ff"};
  svg::Series data{"entries", {}, true, false, std::size_t{0}};
  for (const FfPoint& point : results.strains) {
    if (point.normalised) {
      data.points.push_back({point.f, *point.normalised, point.normalised_sd});
    }
  }
  drawing.series.push_back(std::move(data));
  return drawing;
}

}  // namespace tkcell
