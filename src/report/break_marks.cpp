#include "report/break_marks.hpp"

#include "report/curve_pictures.hpp"

namespace tkcell {

void mark_breaks(std::array<svg::Drawing, 8>& plots, const BreakMarks& marks,
                 const std::vector<const ExpansionResult*>& segments) {
  for (svg::Drawing& plot : plots) {
    plot.bands = marks.bands;
    plot.x_notes = marks.notes;
  }
  // a, b, c and V (plots 0, 1, 2 and 6) get each segment's line, in the
  // palette after the data's colour.
  const std::array<std::pair<std::size_t, std::size_t>, 4> quantities{
      {{0, 0}, {1, 1}, {2, 2}, {6, 3}}};
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const ExpansionResult* segment = segments[k];
    if (segment == nullptr) continue;
    const double low = segment->x.front(), high = segment->x.back();
    for (const auto& [plot, q] : quantities) {
      const LineFit& fit = segment->quantities[q].fit;
      svg::Series line{"segment " + std::to_string(k + 1), {}, false, true, k + 1};
      line.points = {{low, fit.intercept + fit.slope * low, std::nullopt},
                     {high, fit.intercept + fit.slope * high, std::nullopt}};
      plots[plot].series.push_back(std::move(line));
    }
  }
}

}  // namespace tkcell
