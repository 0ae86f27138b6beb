// The SVG plot's shape: one marker per drawn point, thinning past the
// limit, error bars only where an uncertainty is known, and no NaN or
// infinity for degenerate series.
#include "report/svg/svg_drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tkcell::svg {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++found;
  return found;
}

Drawing one_series(std::vector<Point> points) {
  Drawing drawing{"title", "sub", "T (K)", "a", {}, "plot"};
  drawing.series.push_back({"a", std::move(points), true, false});
  return drawing;
}

TEST(SvgPlot, MarkersErrorBarsAndThinning) {
  struct Case {
    const char* what;
    std::size_t points;
    bool errors;
    std::size_t markers, error_bars;
  };
  const Case cases[] = {
      {"one point", 1, false, 1, 0},
      {"four with errors", 4, true, 4, 4},
      {"exactly the limit", most_drawn_points, false, most_drawn_points, 0},
      {"a hundred thousand", 100000, true, most_drawn_points, most_drawn_points},
  };
  for (const Case& c : cases) {
    std::vector<Point> points;
    for (std::size_t i = 0; i < c.points; ++i) {
      points.push_back({100.0 + static_cast<double>(i), 78.5 + 1e-6 * static_cast<double>(i),
                        c.errors ? std::optional(0.001) : std::nullopt});
    }
    const std::string svg = render_svg(one_series(points));
    EXPECT_EQ(count(svg, "<circle class=\"marker\""), c.markers) << c.what;
    EXPECT_EQ(count(svg, "class=\"error-bar\""), c.error_bars) << c.what;
    EXPECT_EQ(count(svg, "nan"), 0u) << c.what;
    EXPECT_EQ(count(svg, "inf"), 0u) << c.what;
  }
}

TEST(SvgPlot, EqualValuesAndNonFinitePointsDrawNoNaN) {
  const std::string svg = render_svg(
      one_series({{100, 90, std::nullopt}, {200, 90, std::nullopt}, {300, NAN, std::nullopt}}));
  EXPECT_EQ(count(svg, "<circle class=\"marker\""), 2u);
  EXPECT_EQ(count(svg, "nan"), 0u);
}

}  // namespace
}  // namespace tkcell::svg
