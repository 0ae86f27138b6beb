// Sections of a closed surface r(direction) through its centre as SVG, side
// by side on one scale: each a polar curve of a signed value along every
// direction of its plane, positive and negative values in two colours, with
// labelled arrows (unit vectors projected into the plane). Knows nothing of
// what the values are.
#pragma once

#include <string>
#include <vector>

namespace tkcell::svg {

// A direction drawn from the centre: a unit vector's projection (u, v) into
// the panel's plane, so of length at most 1.
struct PolarArrow {
  std::string label;
  double u = 0.0, v = 0.0;
};

struct PolarPanel {
  std::string name;              // the plane, under the panel
  std::string u_label, v_label;  // its horizontal (right) and vertical (up) axes
  // The value along theta_i = 2 pi i / N from u towards v, i = 0 .. N-1.
  std::vector<double> values;
  std::vector<PolarArrow> arrows;
};

struct PolarDrawing {
  std::string title;
  std::string subtitle;
  std::string quantity;  // with its unit: the scale's words
  std::vector<PolarPanel> panels;
  std::string css_class = "plot sections";
};

// 640 x 400: up to three panels in a row, each curve at radius |value| /
// (the largest |value| of all) x the panel's radius, in runs of one sign.
std::string render_polar_svg(const PolarDrawing& drawing);

// The panels' radius in canvas units, which the largest |value| reaches.
inline constexpr double polar_radius = 82.0;

}  // namespace tkcell::svg
