#include "report/svg/svg_drawing.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "report/svg/ticks.hpp"
#include "text_writing/markup.hpp"
#include "text_writing/number_text.hpp"

namespace tkcell::svg {

namespace {

constexpr double width = 640, height = 400;
constexpr double left = 78, right = 20, top = 62, bottom = 56;
constexpr double plot_width = width - left - right, plot_height = height - top - bottom;
// Okabe and Ito's colour-blind-safe palette.
constexpr std::array<const char*, 7> palette{"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                             "#E69F00", "#56B4E9", "#000000"};

std::string number(double value, int decimals = 2) {
  return fixed_text(value, decimals);
}

struct Frame {
  Axis x, y;
  double to_x(double value) const { return left + (value - x.low) / (x.high - x.low) * plot_width; }
  double to_y(double value) const {
    return top + plot_height - (value - y.low) / (y.high - y.low) * plot_height;
  }
};

Frame frame_for(const Drawing& drawing) {
  double x_least = INFINITY, x_most = -INFINITY, y_least = INFINITY, y_most = -INFINITY;
  for (const Series& series : drawing.series) {
    for (const Point& point : series.points) {
      if (!std::isfinite(point.x) || !std::isfinite(point.y)) continue;
      x_least = std::min(x_least, point.x);
      x_most = std::max(x_most, point.x);
      y_least = std::min(y_least, point.y);
      y_most = std::max(y_most, point.y);
    }
  }
  if (x_least > x_most) x_least = x_most = y_least = y_most = 0.0;
  return {choose_axis(x_least, x_most), choose_axis(y_least, y_most)};
}

// The points to draw: finite ones in x order, thinned evenly past the limit.
std::vector<Point> drawn_points(const Series& series) {
  std::vector<Point> points;
  for (const Point& point : series.points) {
    if (std::isfinite(point.x) && std::isfinite(point.y)) points.push_back(point);
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& l, const Point& r) { return l.x < r.x; });
  if (points.size() <= most_drawn_points) return points;
  std::vector<Point> thinned;
  const double stride =
      static_cast<double>(points.size() - 1) / static_cast<double>(most_drawn_points - 1);
  for (std::size_t i = 0; i < most_drawn_points; ++i) {
    thinned.push_back(
        points[static_cast<std::size_t>(std::llround(static_cast<double>(i) * stride))]);
  }
  return thinned;
}

// A tick's label: digits grouped by three with thin spaces on an axis that
// reaches 10^5, never 12000000.
std::string tick_label(double tick, const Axis& axis) {
  std::string text = number(tick, axis.decimals);
  const double reach = std::max(std::fabs(axis.low), std::fabs(axis.high));
  if (reach < 1e5) return text;
  const std::size_t point = text.find('.');
  std::size_t end = point == std::string::npos ? text.size() : point;
  const std::size_t begin = text.front() == '-' ? 1 : 0;
  for (std::size_t digits = 0; end > begin; --end) {
    if (digits == 3) {
      text.insert(end, "\xE2\x80\x89");  // U+2009 thin space
      digits = 0;
    }
    ++digits;
  }
  return text;
}

void draw_axes(std::string& svg, const Frame& frame, const Drawing& drawing) {
  svg += "<g class=\"axes\" stroke=\"#444\" stroke-width=\"1\">";
  svg += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
         number(plot_width) + "\" height=\"" + number(plot_height) + "\" fill=\"none\"/>";
  for (const double tick : frame.x.ticks) {
    const std::string x = number(frame.to_x(tick));
    svg += "<line x1=\"" + x + "\" y1=\"" + number(top + plot_height) + "\" x2=\"" + x +
           "\" y2=\"" + number(top + plot_height + 5) + "\"/>";
  }
  for (const double tick : frame.y.ticks) {
    const std::string y = number(frame.to_y(tick));
    svg += "<line x1=\"" + number(left - 5) + "\" y1=\"" + y + "\" x2=\"" + number(left) +
           "\" y2=\"" + y + "\"/><line x1=\"" + number(left) + "\" y1=\"" + y + "\" x2=\"" +
           number(left + plot_width) + "\" y2=\"" + y + "\" stroke=\"#ddd\"/>";
  }
  svg += "</g><g class=\"tick-labels\" font-size=\"12\" fill=\"#222\">";
  for (const double tick : frame.x.ticks) {
    svg += "<text x=\"" + number(frame.to_x(tick)) + "\" y=\"" + number(top + plot_height + 19) +
           "\" text-anchor=\"middle\">" + tick_label(tick, frame.x) + "</text>";
  }
  for (const double tick : frame.y.ticks) {
    svg += "<text x=\"" + number(left - 8) + "\" y=\"" + number(frame.to_y(tick) + 4) +
           "\" text-anchor=\"end\">" + tick_label(tick, frame.y) + "</text>";
  }
  svg += "</g><g class=\"labels\" fill=\"#222\">";
  svg += "<text class=\"title\" x=\"" + number(width / 2) +
         "\" y=\"20\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">" +
         escape_markup(drawing.title) + "</text>";
  svg += "<text class=\"subtitle\" x=\"" + number(width / 2) +
         "\" y=\"38\" text-anchor=\"middle\" font-size=\"12\">" + escape_markup(drawing.subtitle) +
         "</text>";
  svg += "<text x=\"" + number(left + plot_width / 2) + "\" y=\"" + number(height - 12) +
         "\" text-anchor=\"middle\" font-size=\"13\">" + escape_markup(drawing.x_label) + "</text>";
  svg += "<text x=\"16\" y=\"" + number(top + plot_height / 2) +
         "\" text-anchor=\"middle\" font-size=\"13\" transform=\"rotate(-90 16 " +
         number(top + plot_height / 2) + ")\">" + escape_markup(drawing.y_label) + "</text></g>";
}

void draw_series(std::string& svg, const Frame& frame, const Series& series, const char* colour) {
  const std::vector<Point> points = drawn_points(series);
  svg += "<g class=\"series\" stroke=\"" + std::string(colour) + "\" fill=\"" + colour + "\">";
  svg += "<title>" + escape_markup(series.name) + "</title>";
  if (points.size() > 1) {
    svg += "<polyline fill=\"none\" stroke-width=\"1.5\"";
    if (series.dashed) svg += " stroke-dasharray=\"6 4\"";
    svg += " points=\"";
    for (const Point& point : points) {
      svg += number(frame.to_x(point.x)) + "," + number(frame.to_y(point.y)) + " ";
    }
    svg.back() = '"';
    svg += "/>";
  }
  if (series.markers) {
    for (const Point& point : points) {
      const std::string x = number(frame.to_x(point.x));
      if (point.error && std::isfinite(*point.error) && *point.error > 0.0) {
        // Cut at the frame: a huge uncertainty must not squash the data.
        const double low = std::max(point.y - *point.error, frame.y.low);
        const double high = std::min(point.y + *point.error, frame.y.high);
        svg += "<line class=\"error-bar\" stroke-width=\"1\" x1=\"" + x + "\" y1=\"" +
               number(frame.to_y(low)) + "\" x2=\"" + x + "\" y2=\"" + number(frame.to_y(high)) +
               "\"/>";
      }
      // The point's values as a tooltip, the value with its uncertainty.
      svg += "<circle class=\"marker\" r=\"3.5\" cx=\"" + x + "\" cy=\"" +
             number(frame.to_y(point.y)) + "\"><title>" +
             escape_markup(significant_text(point.x, 10) + ": " +
                           value_with_sd(point.y, point.error)) +
             "</title></circle>";
    }
  }
  svg += "</g>";
}

const char* colour_of(const Drawing& drawing, std::size_t i) {
  return palette[drawing.series[i].colour.value_or(i) % palette.size()];
}

bool same_points(const std::vector<Point>& l, const std::vector<Point>& r) {
  if (l.size() != r.size() || l.empty()) return false;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (l[i].x != r[i].x || l[i].y != r[i].y) return false;
  }
  return true;
}

// The legend's words for series i: its name, and the earlier series it
// lies exactly over, which it hides.
std::string legend_name(const Drawing& drawing, std::size_t i) {
  const std::vector<Point> points = drawn_points(drawing.series[i]);
  for (std::size_t j = 0; j < i; ++j) {
    if (drawing.series[j].dashed == drawing.series[i].dashed &&
        same_points(drawn_points(drawing.series[j]), points)) {
      return drawing.series[i].name + " (over " + drawing.series[j].name + ")";
    }
  }
  return drawing.series[i].name;
}

// Above the plot, right-aligned, so that it never hides a point.
void draw_legend(std::string& svg, const Drawing& drawing) {
  if (drawing.series.size() < 2) return;
  constexpr double character_width = 6.6, sample_width = 22, gap = 14, y = top - 8;
  double x = left + plot_width;
  svg += "<g class=\"legend\" font-size=\"11\">";
  for (std::size_t i = drawing.series.size(); i-- > 0;) {
    const std::string name = legend_name(drawing, i);
    const char* colour = colour_of(drawing, i);
    x -= static_cast<double>(name.size()) * character_width;
    svg += "<text x=\"" + number(x) + "\" y=\"" + number(y + 4) + "\" fill=\"#222\">" +
           escape_markup(name) + "</text>";
    x -= sample_width + 4;
    svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(y) + "\" x2=\"" +
           number(x + sample_width) + "\" y2=\"" + number(y) + "\" stroke=\"" + colour +
           "\" stroke-width=\"2\"" + (drawing.series[i].dashed ? " stroke-dasharray=\"6 4\"" : "") +
           "/>";
    x -= gap;
  }
  svg += "</g>";
}

// The bands within the frame, grey and faint; the notes over the x axis.
void draw_marks(std::string& svg, const Frame& frame, const Drawing& drawing) {
  if (drawing.bands.empty() && drawing.x_notes.empty()) return;
  svg += "<g class=\"bands\" fill=\"#888\" fill-opacity=\"0.25\">";
  for (const Band& band : drawing.bands) {
    const double from = std::max(std::min(band.from, band.to), frame.x.low);
    const double to = std::min(std::max(band.from, band.to), frame.x.high);
    if (!(to >= from)) continue;
    const double x = frame.to_x(from);
    svg += "<rect x=\"" + number(x) + "\" y=\"" + number(top) + "\" width=\"" +
           number(std::max(2.0, frame.to_x(to) - x)) + "\" height=\"" + number(plot_height) +
           "\"><title>" + escape_markup(band.name) + "</title></rect>";
  }
  svg += "</g><g class=\"x-notes\" font-size=\"10\" fill=\"#555\">";
  for (const XNote& note : drawing.x_notes) {
    if (note.x < frame.x.low || note.x > frame.x.high) continue;
    svg += "<text x=\"" + number(frame.to_x(note.x) + 2) + "\" y=\"" +
           number(top + plot_height - 4) + "\">" + escape_markup(note.text) + "</text>";
  }
  svg += "</g>";
}

}  // namespace

std::string render_svg(const Drawing& drawing) {
  const Frame frame = frame_for(drawing);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" +
                    escape_markup(drawing.css_class) +
                    "\" viewBox=\"0 0 640 400\" width=\"640\" height=\"400\" "
                    "font-family=\"sans-serif\" role=\"img\">";
  svg += "<rect width=\"640\" height=\"400\" fill=\"#fff\"/>";
  draw_axes(svg, frame, drawing);
  draw_marks(svg, frame, drawing);
  // Lines first, so that the data are drawn over them.
  for (const bool lines : {true, false}) {
    for (std::size_t i = 0; i < drawing.series.size(); ++i) {
      if (drawing.series[i].dashed == lines) {
        draw_series(svg, frame, drawing.series[i], colour_of(drawing, i));
      }
    }
  }
  draw_legend(svg, drawing);
  svg += "</svg>";
  return svg;
}

}  // namespace tkcell::svg
