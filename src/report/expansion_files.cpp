#include "report/expansion_files.hpp"

#include <array>

#include "records/output_file.hpp"
#include "text_writing/csv_fields.hpp"
#include "text_writing/number_text.hpp"
#include "tkcell_version.hpp"

namespace tkcell {

namespace {

void direction_fields(std::string& record, const std::optional<Eigen::Vector3d>& direction) {
  for (int i = 0; i < 3; ++i) {
    record += ',';
    if (direction) record += csv_number((*direction)(i));
  }
}

void write_coefficients_csv(const ExpansionResult& result) {
  OutputFile file = OutputFile::create(expansion_csv_name);
  file.write_record("axis,alpha,sd_alpha,u,v,w");
  for (std::size_t k = 0; k < 3; ++k) {
    const PrincipalAxis& axis = result.axes[k];
    std::string record = std::string(principal_axis_names[k]) + "," +
                         csv_number(axis.coefficient.alpha) + "," + csv_number(axis.coefficient.sd);
    direction_fields(record, result.median_direction(k));
    file.write_record(record);
  }
  file.write_record("V," + csv_number(result.volume.alpha) + "," + csv_number(result.volume.sd) +
                    ",,,");
  const std::array<std::pair<const char*, const Coefficient*>, 3> edges{
      {{"a,", &result.a}, {"b,", &result.b}, {"c,", &result.c}}};
  const std::array<const char*, 3> edge_directions{",1,0,0", ",0,1,0", ",0,0,1"};
  for (std::size_t q = 0; q < 3; ++q) {
    file.write_record(edges[q].first + csv_number(edges[q].second->alpha) + "," +
                      csv_number(edges[q].second->sd) + edge_directions[q]);
  }
  file.close();
}

void write_strain_csv(const ExpansionResult& result) {
  OutputFile file = OutputFile::create(strain_csv_name);
  file.write_record(
      "temperature,e1,e2,e3,u1,v1,w1,u2,v2,w2,u3,v3,w3,alpha_a,alpha_b,alpha_c,alpha_V");
  for (std::size_t n = 0; n < result.temperatures.size(); ++n) {
    std::string record = csv_number(result.temperatures[n]);
    for (const PrincipalAxis& axis : result.axes)
      record += "," + csv_number(axis.strain[n] * 100.0);
    for (const PrincipalAxis& axis : result.axes) direction_fields(record, axis.directions[n]);
    for (std::size_t q = 0; q < 4; ++q) {
      record += ',';
      if (result.alpha_of_t) record += csv_number((*result.alpha_of_t)[q][n]);
    }
    file.write_record(record);
  }
  file.close();
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string direction_text(const std::optional<Eigen::Vector3d>& direction) {
  if (!direction) return "  (not fixed by the strain)";
  return "  [" + padded(fixed_text((*direction)(0), 4), 7) + " " +
         padded(fixed_text((*direction)(1), 4), 7) + " " +
         padded(fixed_text((*direction)(2), 4), 7) + "]";
}

// Columns: name (1-6), alpha (7-18, 2 decimals), " +-" (19-21), sd (22-29, 2
// decimals), the direction from 30 on.
std::string coefficient_line(const char* name, const Coefficient& coefficient,
                             const std::string& direction) {
  std::string line = std::string(name);
  line.resize(6, ' ');
  return line + padded(fixed_text(coefficient.alpha, 2), 12) + " +-" +
         padded(fixed_text(coefficient.sd, 2), 8) + direction;
}

void write_text(const ExpansionResult& result, const ExpansionContext& context) {
  OutputFile file = OutputFile::create(expansion_text_name);
  const std::size_t count = result.temperatures.size();
  const auto file_at = [&](std::size_t n) { return context.files[result.order[n]]; };
  const auto kelvin = [](double t) { return csv_number(t) + " K"; };
  file.write_record("Thermal expansion of " + context.title);
  file.write_record("buffer file " + context.buffer_file + ", " + std::to_string(count) +
                    " entries from " + kelvin(result.temperatures.front()) + " to " +
                    kelvin(result.temperatures.back()));
  file.write_record("strain: " + std::string(strain_name(result.kind)) +
                    "; reference entry: " + file_at(0) + " at " + kelvin(result.temperatures[0]));
  file.write_record("directions [u v w] (unit length, in the cell) at the median entry: " +
                    file_at(result.median) + " at " + kelvin(result.temperatures[result.median]));
  file.write_record("");
  file.write_record("axis   alpha (MK^-1)         sd  direction");
  for (std::size_t k = 0; k < 3; ++k) {
    file.write_record(coefficient_line(principal_axis_names[k], result.axes[k].coefficient,
                                       direction_text(result.median_direction(k))));
  }
  file.write_record(coefficient_line("V", result.volume, ""));
  file.write_record(coefficient_line("a", result.a, "  [ 1 0 0 ]"));
  file.write_record(coefficient_line("b", result.b, "  [ 0 1 0 ]"));
  file.write_record(coefficient_line("c", result.c, "  [ 0 0 1 ]"));
  file.write_record("");
  file.write_record(
      "alpha: slope of a least-squares line through all entries x 10^6; sd: its "
      "heteroscedasticity-consistent (HC0) standard error. For V, a, b and c the slope is "
      "divided by the reference entry's value.");
  if (!result.alpha_of_t) {
    file.write_record(
        "alpha(T) in TK_strain.csv needs four or more distinct temperatures; this series has "
        "fewer.");
  }
  std::vector<std::string> notes;
  std::string degenerate;
  for (std::size_t k = 0; k < 3; ++k) {
    if (result.degenerate[k])
      degenerate += std::string(degenerate.empty() ? "" : ", ") + principal_axis_names[k];
  }
  if (!degenerate.empty()) {
    notes.push_back("the principal strains of " + degenerate +
                    " are equal at the median entry (a uniaxial or cubic cell): the strain fixes "
                    "no direction within their plane, so none is given; their coefficients stand");
  }
  if (!notes.empty()) {
    file.write_record("");
    file.write_record("warnings:");
    for (const std::string& note : notes) file.write_record("  " + note);
  }
  if (!context.left_out.empty()) {
    file.write_record("");
    file.write_record("left out:");
    for (const std::string& entry : context.left_out) file.write_record("  " + entry);
  }
  file.write_record("");
  file.write_record(std::string("Computed by tkcell ") + tkcell_version +
                    " with the method of PASCal: cite Cliffe, M. J. & Goodwin, A. L. (2012). J. "
                    "Appl. Cryst. 45, 1321-1329.");
  file.close();
}

}  // namespace

std::string_view strain_name(StrainKind kind) {
  switch (kind) {
    case StrainKind::lagrangian:
      return "Lagrangian (Green-Lagrange finite strain)";
    case StrainKind::eulerian:
      return "Eulerian (Euler-Almansi finite strain)";
    case StrainKind::infinitesimal:
      break;
  }
  return "infinitesimal";
}

std::vector<std::string> expansion_file_names() {
  return {expansion_text_name, expansion_csv_name, strain_csv_name};
}

void write_expansion_files(const ExpansionResult& result, const ExpansionContext& context) {
  write_coefficients_csv(result);
  write_strain_csv(result);
  write_text(result, context);
}

}  // namespace tkcell
