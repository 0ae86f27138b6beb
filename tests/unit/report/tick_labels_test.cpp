// Tick labels that fit: on an axis whose values differ only in their
// eighth or twelfth digit, the labels (0.001000000002, 10.000000003) ran
// into each other along x and off the picture's left edge along y. Each
// drawing's labels are read back from its SVG and measured with the widest
// sans-serif face's metrics (DejaVu Sans: a digit 1303/2048 em, a point
// 651/2048, a thin space 410/2048).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/svg/svg_drawing.hpp"
#include "report/svg/ticks.hpp"

namespace tkcell::svg {
namespace {

constexpr double digit_em = 1303.0 / 2048.0;

struct Label {
  double x = 0.0, font = 12.0;
  std::string text;
  bool along_x = false;
};

double attribute(const std::string& tag, const std::string& name, double otherwise) {
  const std::size_t at = tag.find(" " + name + "=\"");
  return at == std::string::npos ? otherwise : std::stod(tag.substr(at + name.size() + 3));
}

// In em.
double width_of(const std::string& text) {
  double em = 0.0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') {
      em += 651.0 / 2048;
    } else if (text.compare(i, 3, "\u2009") == 0) {
      em += 410.0 / 2048;
      i += 2;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      em += digit_em;
    }
  }
  return em;
}

// The tick labels of the first panel, with the font size they are drawn in.
std::vector<Label> tick_labels(const std::string& svg) {
  std::vector<Label> labels;
  const std::size_t begin = svg.find("<g class=\"tick-labels\"");
  double font = 12.0;
  for (std::size_t at = svg.find('<', begin + 1); at != std::string::npos;
       at = svg.find('<', at + 1)) {
    const std::string tag = svg.substr(at, svg.find('>', at) - at + 1);
    if (tag.starts_with("<g ")) font = attribute(tag, "font-size", font);
    if (tag == "</g>" && font == 12.0) break;
    if (tag == "</g>") font = 12.0;
    if (!tag.starts_with("<text ")) continue;
    const std::size_t end = svg.find("</text>", at);
    const std::size_t text_start = svg.find('>', at) + 1;
    labels.push_back({attribute(tag, "x", 0.0), font, svg.substr(text_start, end - text_start),
                      tag.find("text-anchor=\"middle\"") != std::string::npos});
  }
  return labels;
}

TEST(TickLabels, NoLabelRunsIntoAnotherOrOffThePicture) {
  struct Case {
    const char* what;
    double x0, dx, y0, dy;
  };
  const Case cases[] = {
      {"temperatures and cell edges", 100, 40, 10, 0.01},
      {"charges 1e-12 apart", 1e-3, 1e-12, 10, 0.01},
      {"a cell edge to its tenth decimal", 100, 100, 10, 1e-10},
      {"volumes of 10^5 to 1e-9", 1e4, 1e-8, 99999.9, 1e-9},
      {"pressures of 10^-4 GPa to 1e-15", 1e-4, 1e-15, 1e-3, 1e-14},
  };
  for (const Case& c : cases) {
    Drawing drawing{"title", "sub", "x", "y", {}, "plot"};
    Series series{"data", {}, true, false, std::nullopt};
    for (int i = 0; i < 6; ++i) {
      series.points.push_back({c.x0 + c.dx * i, c.y0 + c.dy * i, std::nullopt});
    }
    drawing.series.push_back(series);
    const std::vector<Label> labels = tick_labels(render_svg(drawing));
    const Label* previous = nullptr;
    std::size_t along_x = 0, along_y = 0;
    for (const Label& label : labels) {
      const double width = label.font * width_of(label.text);
      if (label.along_x) {
        ++along_x;
        if (previous != nullptr) {
          const double half_widths = 0.5 * width + 0.5 * previous->font * width_of(previous->text);
          EXPECT_GE(label.x - previous->x, half_widths) << c.what << ": " << label.text;
        }
        previous = &label;
      } else {
        ++along_y;
        // Right-aligned at x, clear of the axis' title (13 px, rotated at
        // x = 16: its descenders end before x = 20).
        EXPECT_LE(width, label.x - 20) << c.what << ": " << label.text;
      }
    }
    EXPECT_GE(along_x, 3u) << c.what;
    EXPECT_GE(along_y, 3u) << c.what;
  }
}

// Values a millionth apart or closer get a range of a millionth of their size.
TEST(TickLabels, AnAxisSpansAtLeastAMillionthOfItsValues) {
  struct Case {
    double least, most;
  };
  for (const Case c : {Case{1e-3, 1e-3 + 5e-12}, Case{10, 10 + 5e-10}, Case{-2e5, -2e5 + 1e-9}}) {
    const Axis axis = choose_axis(c.least, c.most);
    const double size = std::max(std::fabs(axis.low), std::fabs(axis.high));
    EXPECT_GE(axis.high - axis.low, 1e-6 * size) << c.least;
    EXPECT_LT(axis.low, c.least);
    EXPECT_GT(axis.high, c.most);
    EXPECT_LE(axis.ticks.size(), 12u);
  }
}

}  // namespace
}  // namespace tkcell::svg
