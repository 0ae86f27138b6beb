// What a referee asks of a figure, read back from the SVG: data as markers
// never joined, one band per fitted curve whose half-width is the delta
// method's, entries left out drawn open without setting the axes, and F
// left out where it means nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "analysis/eos_analysis.hpp"
#include "analysis/linear_fit.hpp"
#include "report/curve_pictures.hpp"
#include "report/svg/svg_drawing.hpp"

namespace tkcell {
namespace {

// Every element `<tag ...>` of the SVG as its attributes.
std::vector<std::map<std::string, std::string>> elements(const std::string& svg,
                                                         const std::string& tag) {
  std::vector<std::map<std::string, std::string>> found;
  const std::regex element("<" + tag + "( [^>]*)>");
  const std::regex attribute("([a-z-]+)=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    std::map<std::string, std::string> attributes;
    const std::string text = (*it)[1];
    for (auto a = std::sregex_iterator(text.begin(), text.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      attributes[(*a)[1]] = (*a)[2];
    }
    found.push_back(attributes);
  }
  return found;
}

bool has_class(const std::map<std::string, std::string>& element, const std::string& name) {
  const auto found = element.find("class");
  if (found == element.end()) return false;
  return (" " + found->second + " ").find(" " + name + " ") != std::string::npos;
}

std::vector<std::pair<double, double>> vertices(const std::string& text) {
  std::vector<std::pair<double, double>> points;
  const std::regex pair("(-?[0-9.]+),(-?[0-9.]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pair); it != std::sregex_iterator();
       ++it) {
    points.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  }
  return points;
}

// The y axis' tick labels (value, canvas y) of the main panel, read from
// the text elements right-aligned at the axis: the scale of the picture.
std::vector<std::pair<double, double>> y_ticks(const std::string& svg) {
  std::vector<std::pair<double, double>> ticks;
  const std::regex label("<text x=\"70.00\" y=\"([0-9.]+)\" text-anchor=\"end\">([^<]+)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    std::string value = (*it)[2];
    if (value.rfind("\xE2\x88\x92", 0) == 0) value.replace(0, 3, "-");
    ticks.emplace_back(std::stod(value), std::stod((*it)[1]) - 4.0);
  }
  return ticks;
}

// y = 2 + 0.5 x at x = 1..5, off the line by a little against sds 0.1 .. 0.3
// (chi2_nu below 1, so nothing is inflated).
struct Line {
  std::vector<double> x{1, 2, 3, 4, 5};
  std::vector<double> y{2.52, 2.97, 3.53, 3.96, 4.51};
  std::vector<double> sd{0.1, 0.2, 0.1, 0.3, 0.2};
};

// The line's variance at x by hand: weighted, (X^T W X)^-1 of the design
// (1, x); unweighted, White's HC0 sandwich (X^T X)^-1 X^T diag(r^2) X
// (X^T X)^-1, both written out for two parameters.
double weighted_variance_at(const Line& line, double x) {
  double s = 0, sx = 0, sxx = 0;
  for (std::size_t i = 0; i < line.x.size(); ++i) {
    const double w = 1.0 / (line.sd[i] * line.sd[i]);
    s += w;
    sx += w * line.x[i];
    sxx += w * line.x[i] * line.x[i];
  }
  const double det = s * sxx - sx * sx;
  return (sxx - 2.0 * x * sx + x * x * s) / det;
}

double hc0_variance_at(const Line& line, double x) {
  const double n = static_cast<double>(line.x.size());
  double mean = 0, y_mean = 0;
  for (std::size_t i = 0; i < line.x.size(); ++i) {
    mean += line.x[i] / n;
    y_mean += line.y[i] / n;
  }
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < line.x.size(); ++i) {
    sxx += (line.x[i] - mean) * (line.x[i] - mean);
    sxy += (line.x[i] - mean) * (line.y[i] - y_mean);
  }
  const double slope = sxy / sxx;
  double v00 = 0, v01 = 0, v11 = 0;  // of (the value at the mean, slope)
  for (std::size_t i = 0; i < line.x.size(); ++i) {
    const double u = line.x[i] - mean;
    const double r = line.y[i] - y_mean - slope * u;
    v00 += r * r / (n * n);
    v01 += u * r * r / (n * sxx);
    v11 += u * u * r * r / (sxx * sxx);
  }
  const double u = x - mean;
  return v00 + 2.0 * u * v01 + u * u * v11;
}

TEST(FigureRules, TheBandsHalfWidthIsTheDeltaMethodsSdOfTheLine) {
  const Line line;
  const struct {
    const char* what;
    LineFit fit;
    double (*variance)(const Line&, double);
  } cases[] = {
      {"weighted", fit_line_weighted(line.x, line.y, line.sd), weighted_variance_at},
      {"unweighted, HC0", fit_line(line.x, line.y), hc0_variance_at},
  };
  for (const auto& c : cases) {
    ASSERT_LE(c.fit.chi2_nu.value_or(0.0), 1.0) << c.what;
    const svg::Series curve = fitted_line(c.fit, 0.0, 6.0, "line", 0);
    svg::Drawing drawing{"t", "s", "x", "y", {}, "plot"};
    drawing.series.push_back({"data", {}, true, false, 0});
    for (std::size_t i = 0; i < line.x.size(); ++i) {
      drawing.series[0].points.push_back({line.x[i], line.y[i], line.sd[i]});
    }
    drawing.series.push_back(curve);
    // x = 6, the line's end, beyond the data: the widest part of the band.
    const svg::Point& end = curve.points.back();
    ASSERT_DOUBLE_EQ(end.x, 6.0);
    const double sd = std::sqrt(c.variance(line, 6.0));
    EXPECT_NEAR(*end.error, sd, 1e-12 * sd) << c.what;

    // And as drawn: the band's edges at x = 6 are y +- sd in the axis' scale.
    const std::string svg = svg::render_svg(drawing);
    const auto bands = elements(svg, "path");
    ASSERT_EQ(bands.size(), 1u) << c.what;
    const auto ticks = y_ticks(svg);
    ASSERT_GE(ticks.size(), 2u);
    const double per_unit =
        (ticks.front().second - ticks.back().second) / (ticks.back().first - ticks.front().first);
    const auto path = vertices(bands[0].at("d"));
    // Upper edge out to x = 6, then the lower edge back: the turning point.
    const std::size_t half = path.size() / 2;
    const double width = path[half].second - path[half - 1].second;
    EXPECT_NEAR(width / per_unit / 2.0, sd, 0.02 * sd + 0.01 / per_unit) << c.what;
  }
}

// Markers of data and a fitted curve with its band, a second curve, and
// one entry left out far above the others.
svg::Drawing fitted_series_with_a_stranger() {
  svg::Drawing drawing{"t", "s", "T (K)", "a (\xC3\x85)", {}, "plot"};
  svg::Series data{"a", {}, true, false, 0};
  for (int i = 0; i < 6; ++i) {
    data.points.push_back({100.0 + 40.0 * i, 10.0 + 0.01 * i + (i % 2 ? 0.002 : -0.002), 0.001});
  }
  drawing.series.push_back(data);
  LineFit fit;
  fit.intercept = 9.6;
  fit.slope = 0.00025;
  fit.centre = 200.0;
  fit.covariance << 1e-6, 0.0, 0.0, 1e-10;
  drawing.series.push_back(fitted_line(fit, 100.0, 300.0, "line", 0));
  drawing.series.push_back(fitted_line(fit, 100.0, 300.0, "another model", 1));
  return drawing;
}

TEST(FigureRules, MarkersAreNeverJoinedAndEachFittedCurveHasOneBand) {
  const std::string svg = svg::render_svg(fitted_series_with_a_stranger());
  std::vector<std::pair<double, double>> centres;
  for (const auto& circle : elements(svg, "circle")) {
    if (has_class(circle, "marker")) {
      centres.emplace_back(std::stod(circle.at("cx")), std::stod(circle.at("cy")));
    }
  }
  ASSERT_EQ(centres.size(), 6u);
  std::size_t curves = 0;
  for (const auto& polyline : elements(svg, "polyline")) {
    EXPECT_TRUE(has_class(polyline, "curve"));
    ++curves;
    std::size_t through = 0;
    for (const auto& vertex : vertices(polyline.at("points"))) {
      for (const auto& centre : centres) {
        if (std::hypot(vertex.first - centre.first, vertex.second - centre.second) < 0.5) {
          ++through;
        }
      }
    }
    EXPECT_LT(through, 2u) << "a polyline joins markers";
  }
  EXPECT_EQ(curves, 2u);
  std::size_t bands = 0;
  for (const auto& path : elements(svg, "path")) bands += has_class(path, "band") ? 1 : 0;
  EXPECT_EQ(bands, curves);
  EXPECT_NE(svg.find("1\xCF\x83 band"), std::string::npos);
}

TEST(FigureRules, AnEntryLeftOutOutsideTheRangeIsAnOpenArrowheadAndLeavesTheAxes) {
  const svg::Drawing fitted = fitted_series_with_a_stranger();
  svg::Drawing with = fitted;
  svg::Series stranger{"left out: far from the series", {{220.0, 12.5, 0.001}}, true, false, 0};
  stranger.left_out = true;
  with.series.push_back(stranger);
  const std::string before = svg::render_svg(fitted), after = svg::render_svg(with);
  // The same ticks at the same spacing (the legend's second row may move
  // the frame down).
  const auto ticks_before = y_ticks(before), ticks_after = y_ticks(after);
  ASSERT_EQ(ticks_before.size(), ticks_after.size());
  for (std::size_t i = 0; i < ticks_before.size(); ++i) {
    EXPECT_EQ(ticks_before[i].first, ticks_after[i].first);
    EXPECT_NEAR(ticks_before[i].second - ticks_before[0].second,
                ticks_after[i].second - ticks_after[0].second, 1e-9);
  }
  EXPECT_NE(after.find("left out: far from the series"), std::string::npos);  // in the legend
  std::size_t arrows = 0;
  for (const auto& polygon : elements(after, "polygon")) {
    if (!has_class(polygon, "left-out")) continue;
    ++arrows;
    EXPECT_TRUE(has_class(polygon, "outside"));
    EXPECT_EQ(polygon.at("fill"), "#fff");  // open
    // The tip on the frame's top edge, the base below it: pointing up.
    const auto corners = vertices(polygon.at("points"));
    ASSERT_EQ(corners.size(), 3u);
    const double top = y_ticks(after).back().second;
    EXPECT_NEAR(corners[0].second, top, 0.01);
    EXPECT_GT(corners[1].second, top);
  }
  EXPECT_EQ(arrows, 1u);
  EXPECT_NE(after.find("220: 12.5000(10)"), std::string::npos);  // its value in the tooltip
  // Inside the range: an open circle.
  with.series.back().points = {{220.0, 10.03, std::nullopt}};
  std::size_t open = 0;
  for (const auto& circle : elements(svg::render_svg(with), "circle")) {
    if (has_class(circle, "left-out")) open += circle.at("fill") == "#fff" ? 1 : 0;
  }
  EXPECT_EQ(open, 1u);
}

// F = p / (3f (1+2f)^(5/2)) is left out at p <= 0 and at |f| < 1e-4; its
// sd elsewhere is the first-order one from sd V, sd p and sd V0, here
// against central differences of F in the test.
TEST(FigureRules, NormalisedPressureOnlyWhereItMeansSomething) {
  const double v0 = 500.0, v0_sd = 0.2;
  const auto volume_at = [&](double f) { return v0 / std::pow(1.0 + 2.0 * f, 1.5); };
  const std::vector<EosPoint> points{
      {0.0, v0, 0.05, std::nullopt},          // p = 0, f = 0
      {0.3, volume_at(5e-5), 0.05, 0.01},     // |f| below 1e-4
      {-0.2, volume_at(-0.004), 0.05, 0.01},  // p below 0
      {2.0, volume_at(0.03), 0.05, 0.02},     // an F with every sd
  };
  const std::vector<std::string> files{"zero", "tiny", "tension", "good"};
  const std::vector<FfPoint> strains = ff_points(points, files, v0, v0_sd);
  ASSERT_EQ(strains.size(), 4u);
  std::map<std::string, const FfPoint*> by_file;
  for (const FfPoint& point : strains) by_file[point.file] = &point;
  for (const char* empty : {"zero", "tiny", "tension"}) {
    EXPECT_FALSE(by_file[empty]->normalised) << empty;
    EXPECT_FALSE(by_file[empty]->normalised_sd) << empty;
  }
  const FfPoint& good = *by_file["good"];
  ASSERT_TRUE(good.normalised);
  const auto big_f = [](double p, double v, double w) {
    const double f = (std::pow(w / v, 2.0 / 3.0) - 1.0) / 2.0;
    return p / (3.0 * f * std::pow(1.0 + 2.0 * f, 2.5));
  };
  const double p = 2.0, v = volume_at(0.03), h = 1e-5;
  const double by_v = (big_f(p, v + h, v0) - big_f(p, v - h, v0)) / (2 * h) * 0.05;
  const double by_p = (big_f(p + h, v, v0) - big_f(p - h, v, v0)) / (2 * h) * 0.02;
  const double by_v0 = (big_f(p, v, v0 + h) - big_f(p, v, v0 - h)) / (2 * h) * v0_sd;
  const double expected = std::sqrt(by_v * by_v + by_p * by_p + by_v0 * by_v0);
  EXPECT_NEAR(*good.normalised, big_f(p, v, v0), 1e-9);
  EXPECT_NEAR(*good.normalised_sd, expected, 1e-6 * expected);
}

// The strains of a fit carry the sd of its V0 where the volumes have none:
// sd f = |df/dV0| sd V0, df/dV0 by a central difference of f = ((V0/V)^(2/3)
// - 1) / 2; with V0 held there is nothing to carry.
TEST(FigureRules, TheStrainsCarryTheSdOfTheFittedV0) {
  const double v0 = 400.0, k0 = 60.0, kp = 5.0;
  std::vector<EosPoint> points;
  std::vector<std::string> files;
  for (int i = 0; i < 9; ++i) {
    const double v = v0 * (1.0 - 0.015 * (i + 1));
    const double x = std::cbrt(v0 / v);
    const double p =
        1.5 * k0 * (std::pow(x, 7) - std::pow(x, 5)) * (1.0 + 0.75 * (kp - 4.0) * (x * x - 1.0)) +
        0.01 * ((i % 3) - 1.0);
    points.push_back({p, v, std::nullopt, std::nullopt});
    files.push_back("e" + std::to_string(i));
  }
  const std::vector<EosModel> models{EosModel::bm3};
  const EosResults free = analyse_eos(points, files, models, FitKind::ols);
  ASSERT_EQ(free.strain_model, EosModel::bm3);
  ASSERT_EQ(free.fits.size(), 1u);
  const double fitted = free.fits[0].value.v0, sd_v0 = free.fits[0].sd.v0;
  ASSERT_GT(sd_v0, 0.0);
  ASSERT_EQ(free.strains.size(), points.size());
  const auto f = [](double w, double v) { return (std::pow(w / v, 2.0 / 3.0) - 1.0) / 2.0; };
  for (const FfPoint& point : free.strains) {
    ASSERT_TRUE(point.f_sd) << point.file;
    const double h = 1e-4;
    const double slope = (f(fitted + h, point.volume) - f(fitted - h, point.volume)) / (2 * h);
    EXPECT_NEAR(*point.f_sd, std::fabs(slope) * sd_v0, 1e-7 * *point.f_sd) << point.file;
  }
  FixedEosParameters held;
  held.v0 = v0;
  const EosResults fixed = analyse_eos(points, files, models, FitKind::ols, held);
  ASSERT_EQ(fixed.strains.size(), points.size());
  for (const FfPoint& point : fixed.strains) EXPECT_FALSE(point.f_sd) << point.file;
}

}  // namespace
}  // namespace tkcell
