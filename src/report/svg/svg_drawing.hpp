// A two-dimensional plot as SVG, knowing nothing of what it shows: axes with
// round ticks, series of markers joined in x order, error bars, lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tkcell::svg {

struct Point {
  double x = 0.0, y = 0.0;
  std::optional<double> error;  // half-length of the error bar
};

struct Series {
  std::string name;
  std::vector<Point> points;
  bool markers = true;  // a marker at each point, joined in x order
  bool dashed = false;  // a line only (a fit), dashed
  // The palette entry: a fitted line takes its data's; by default the
  // series' own place in the drawing.
  std::optional<std::size_t> colour{};
};

// A vertical band between two x (a break between two entries), drawn under
// everything else.
struct Band {
  double from = 0.0, to = 0.0;
  std::string name;
};

// A short text just above the x axis at x (an entry's lattice symmetry where
// it changes).
struct XNote {
  double x = 0.0;
  std::string text;
};

struct Drawing {
  std::string title;
  std::string subtitle;
  std::string x_label;
  std::string y_label;
  std::vector<Series> series;
  std::string css_class = "plot";
  std::vector<Band> bands{};
  std::vector<XNote> x_notes{};
};

// Drawn at most per series: more points are thinned evenly for the picture
// (the first and last kept), never in the data.
inline constexpr std::size_t most_drawn_points = 1000;

// A complete SVG element (viewBox 640 x 400), without an XML declaration,
// for a file of its own or inline in HTML. The axes span the points (error
// bars are cut at the frame); lines are drawn first, markers over them; a
// series drawn exactly over an earlier one says so in the legend.
std::string render_svg(const Drawing& drawing);

}  // namespace tkcell::svg
