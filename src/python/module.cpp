// tkcell._core: the batch run's reader, series, analyses and files for
// Python. Bindings only: each function runs the batch layer's code and
// gives its results as plain Python values (dicts, lists, floats, None for
// an absent value); the package tkcell (python/tkcell) makes them objects
// with numpy arrays and Python warnings.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_options.hpp"
#include "batch/batch_run.hpp"
#include "batch/messages.hpp"
#include "batch/series_analyses.hpp"
#include "crystal/change_of_basis.hpp"
#include "crystal/series_variable.hpp"
#include "input/buffer_file.hpp"
#include "records/interruption.hpp"
#include "records/run_fault.hpp"
#include "report/expansion_files.hpp"
#include "tkcell_version.hpp"

namespace py = pybind11;

namespace tkcell {
namespace {

py::object optional_number(const std::optional<double>& value) {
  if (!value) return py::none();
  return py::float_(*value);
}

// The messages of a run, in order: (text, is_warning).
struct Said {
  std::vector<std::pair<std::string, bool>> lines;
  Messages messages{[this](std::string_view text, bool warning) {
    lines.emplace_back(std::string(text), warning);
  }};
};

template <typename Enum, typename Named>
Enum by_name(const std::string& given, const Named& names, const char* what) {
  for (const auto& [name, value] : names) {
    if (given == name) return value;
  }
  throw py::value_error(given + " is not " + what);
}

const std::vector<std::pair<std::string, StrainKind>> strain_keys{
    {"lagrangian", StrainKind::lagrangian},
    {"eulerian", StrainKind::eulerian},
    {"infinitesimal", StrainKind::infinitesimal}};

std::vector<std::pair<std::string, FitKind>> fit_keys() {
  return {{"ols", FitKind::ols}, {"wls", FitKind::wls}};
}

// Every variable a series may have, by the name --series takes.
std::vector<std::pair<std::string, SeriesVariable>> series_keys() {
  std::vector<std::pair<std::string, SeriesVariable>> keys;
  for (const SeriesVariableTraits& traits : series_variable_table) {
    keys.emplace_back(traits.name, traits.variable);
  }
  return keys;
}

std::vector<std::pair<std::string, EosModel>> eos_keys() {
  std::vector<std::pair<std::string, EosModel>> keys;
  for (const EosModel model : every_eos_model) keys.emplace_back(eos_model_name(model), model);
  return keys;
}

std::vector<std::pair<std::string, ThermalModel>> thermal_keys() {
  std::vector<std::pair<std::string, ThermalModel>> keys;
  for (const ThermalModel model : all_thermal_models) {
    keys.emplace_back(thermal_model_name(model), model);
  }
  return keys;
}

std::string key_of(StrainKind kind) {
  for (const auto& [name, value] : strain_keys) {
    if (value == kind) return name;
  }
  return {};
}

// The batch options from the keyword arguments the package passes; the
// names are the command line's option values.
BatchOptions options_from(const py::dict& given) {
  BatchOptions options;
  options.buffer_file = given["buffer_file"].cast<std::string>();
  options.series = by_name<SeriesVariable>(given["series"].cast<std::string>(), series_keys(),
                                           "a series --series takes");
  options.csv = given["csv"].cast<bool>();
  options.svg = given["svg"].cast<bool>();
  options.report = given["report"].cast<bool>();
  options.quiet = true;
  if (!given["expansion"].is_none()) {
    options.expansion = by_name<StrainKind>(given["expansion"].cast<std::string>(), strain_keys,
                                            "a strain (lagrangian, eulerian, infinitesimal)");
  }
  for (const std::string& model : given["eos"].cast<std::vector<std::string>>()) {
    options.eos.push_back(by_name<EosModel>(model, eos_keys(), "an equation of state"));
  }
  for (const std::string& model : given["thermal_eos"].cast<std::vector<std::string>>()) {
    options.thermal_eos.push_back(
        by_name<ThermalModel>(model, thermal_keys(), "a thermal equation of state"));
  }
  options.fit = by_name<FitKind>(given["fit"].cast<std::string>(), fit_keys(), "a fit (ols, wls)");
  const py::dict fixed = given["fixed"].cast<py::dict>();
  if (fixed.contains("V0")) options.fixed.v0 = fixed["V0"].cast<double>();
  if (fixed.contains("K0")) options.fixed.k0 = fixed["K0"].cast<double>();
  if (fixed.contains("Kp")) options.fixed.kp = fixed["Kp"].cast<double>();
  options.reference_temperature = given["reference_temperature"].cast<double>();
  options.keep_going = given["keep_going"].cast<bool>();
  options.outlier_limit = given["outlier_limit"].cast<double>();
  options.outlier_sigmas = given["outlier_sigmas"].cast<double>();
  return options;
}

py::dict cell_numbers(const FileContents& contents, const UnitCell& cell) {
  static constexpr const char* names[] = {"a", "b", "c", "alpha", "beta", "gamma"};
  py::dict out;
  for (std::size_t i = 0; i < 6; ++i) {
    out[names[i]] = cell.parameters[i];
    out[(std::string("sd_") + names[i]).c_str()] = optional_number(cell.sd_of(i));
  }
  out["volume"] = std::isfinite(cell.volume) ? py::object(py::float_(cell.volume)) : py::none();
  out["sd_volume"] = optional_number(cell.volume_sd);
  out["mosaicity"] = contents.mosaicity ? py::object(py::float_(contents.mosaicity->value))
                                        : py::object(py::none());
  out["format"] = std::string(contents.format);
  out["temperature"] = optional_number(contents.file_temperature);
  out["sd_temperature"] = optional_number(contents.file_temperature_sd);
  out["pressure"] = optional_number(contents.file_pressure);
  out["sd_pressure"] = optional_number(contents.file_pressure_sd);
  return out;
}

py::dict read_file(const std::string& path) {
  py::dict out;
  std::variant<CellFile, std::string> read = read_cell_file(path);
  if (const std::string* why = std::get_if<std::string>(&read)) {
    out["error"] = *why;
    return out;
  }
  const CellFile& file = std::get<CellFile>(read);
  out["error"] = py::none();
  out["cell"] = cell_numbers(file.contents, file.cell);
  std::vector<std::string> notes;
  for (const std::string& note : file.notes) notes.push_back(cut_for_message(path) + ": " + note);
  out["notes"] = notes;
  return out;
}

py::list entries_of(const CollectedSeries& record) {
  py::list entries;
  for (const CollectedEntry& entry : record.accepted) {
    py::dict row = cell_numbers(entry.observation.contents, entry.observation.cell);
    row["file"] = entry.observation.file;
    row["line"] = entry.line;
    row["x"] = entry.observation.x.value;
    row["sd_x"] = optional_number(entry.x_sd);
    row["setting"] = basis_list(entry.setting, ",");
    row["analysed"] = entry.analysed();
    entries.append(row);
  }
  return entries;
}

py::list skipped_of(const CollectedSeries& record) {
  py::list skipped;
  for (const EntryOutcome& entry : record.entries) {
    if (entry.skipped_because.empty()) continue;
    py::dict row;
    row["line"] = entry.line;
    row["file"] = entry.file;
    row["why"] = entry.skipped_because;
    skipped.append(row);
  }
  return skipped;
}

py::dict coefficient(const Coefficient& c) {
  py::dict out;
  out["value"] = c.value;
  out["sd"] = c.sd;
  return out;
}

std::vector<double> with_nan(const std::vector<std::optional<double>>& values) {
  std::vector<double> out;
  for (const std::optional<double>& value : values) {
    out.push_back(value.value_or(std::numeric_limits<double>::quiet_NaN()));
  }
  return out;
}

// The coefficient at every entry (TK_strain.csv's alpha_ columns), or None
// where no fit gives it.
py::object coefficient_at(const CoefficientOfX* at) {
  if (at == nullptr || at->value.empty()) return py::none();
  py::dict out;
  out["value"] = at->value;
  out["sd"] = at->sd;
  return out;
}

py::object expansion_of(const AnalysedSeries& analysed) {
  if (!analysed.expansion.result) return py::none();
  const ExpansionResult& result = *analysed.expansion.result;
  py::dict out;
  out["strain"] = key_of(result.options.strain);
  out["fit"] = result.options.fit == FitKind::ols ? "ols" : "wls";
  out["series"] = std::string(traits_of(result.options.variable).name);
  // The analysed entries' files in the order of x (the order of the CSV).
  std::vector<std::string> input_files;
  for (const CollectedEntry& entry : analysed.record.accepted) {
    if (entry.analysed()) input_files.push_back(entry.observation.file);
  }
  std::vector<std::string> files;
  for (const std::size_t index : result.order) files.push_back(input_files.at(index));
  out["files"] = files;
  out["x"] = result.x;
  out["sd_x"] = result.x_sd;
  py::list axes;
  for (std::size_t k = 0; k < 3; ++k) {
    const PrincipalAxis& axis = result.axes[k];
    py::dict row = coefficient(axis.coefficient);
    row["name"] = principal_axis_names[k];
    row["strain"] = axis.strain;
    row["sd_strain"] = with_nan(axis.strain_sd);
    if (const auto direction = result.median_direction(k)) {
      row["direction"] = std::vector<double>{(*direction)[0], (*direction)[1], (*direction)[2]};
    } else {
      row["direction"] = py::none();
    }
    row["degenerate"] = result.degenerate[k];
    // [u v w] at every entry, NaN where the strain fixes none.
    std::vector<std::vector<double>> directions;
    for (const std::optional<Eigen::Vector3d>& direction : axis.directions) {
      const double none = std::numeric_limits<double>::quiet_NaN();
      directions.push_back(
          direction ? std::vector<double>{(*direction)[0], (*direction)[1], (*direction)[2]}
                    : std::vector<double>{none, none, none});
    }
    row["directions"] = directions;
    row["coefficient_at"] =
        coefficient_at(axis.coefficient_of_x ? &*axis.coefficient_of_x : nullptr);
    axes.append(row);
  }
  out["axes"] = axes;
  static constexpr const char* names[] = {"a", "b", "c", "V"};
  py::dict quantities, values, value_sd;
  for (std::size_t q = 0; q < 4; ++q) {
    quantities[names[q]] = coefficient(result.quantities[q]);
    values[names[q]] = result.values[q];
    value_sd[names[q]] = with_nan(result.value_sd[q]);
  }
  out["coefficients"] = quantities;
  py::dict at;
  for (std::size_t q = 0; q < 4; ++q) {
    at[names[q]] =
        coefficient_at(result.coefficient_of_x ? &(*result.coefficient_of_x)[q] : nullptr);
  }
  out["coefficients_at"] = at;
  out["symbol"] = std::string(traits_of(result.options.variable).coefficient_symbol);
  out["values"] = values;
  out["sd_values"] = value_sd;
  if (result.berman) {
    py::dict berman;
    for (std::size_t q = 0; q < 4; ++q) {
      const BermanFit& fit = (*result.berman)[q];
      py::dict row;
      row["x0"] = fit.x0;
      row["sd_x0"] = fit.sd_x0;
      row["a0"] = fit.a0;
      row["sd_a0"] = fit.sd_a0;
      row["a1"] = fit.a1;
      row["sd_a1"] = fit.sd_a1;
      row["rms"] = fit.rms;
      row["x0_fixed"] = fit.x0_fixed;
      berman[names[q]] = row;
    }
    out["berman"] = berman;
  } else {
    out["berman"] = py::none();
  }
  out["left_out"] = analysed.expansion.left_out;
  return out;
}

py::dict eos_fit(const EosFit& fit) {
  py::dict row;
  row["model"] = std::string(eos_model_name(fit.model));
  row["V0"] = fit.value.v0;
  row["sd_V0"] = fit.sd.v0;
  row["K0"] = fit.value.k0;
  row["sd_K0"] = fit.sd.k0;
  row["Kp"] = fit.value.kp;
  row["sd_Kp"] = fit.sd.kp;
  row["Kpp"] = fit.value.kpp;
  row["sd_Kpp"] = fit.sd.kpp;
  row["fixed"] = std::vector<bool>(fit.fixed.begin(), fit.fixed.end());
  row["points"] = fit.points;
  row["refined"] = fit.refined;
  row["rms"] = fit.rms;
  row["max_residual"] = fit.max_residual;
  row["chi2_nu"] = optional_number(fit.chi2_nu);
  return row;
}

py::object eos_of(const AnalysedSeries& analysed) {
  const EosResults& results = analysed.eos.results;
  if (results.fits.empty() && results.failures.empty()) return py::none();
  py::dict out;
  out["fit"] = results.fit == FitKind::ols ? "ols" : "wls";
  py::list fits;
  for (const EosFit& fit : results.fits) fits.append(eos_fit(fit));
  out["fits"] = fits;
  out["failures"] = results.failures;
  out["preferred"] = results.preferred ? py::object(py::str(eos_model_name(*results.preferred)))
                                       : py::object(py::none());
  py::list strains;
  for (const FfPoint& point : results.strains) {
    py::dict row;
    row["file"] = point.file;
    row["pressure"] = point.pressure;
    row["volume"] = point.volume;
    row["f"] = point.f;
    row["sd_f"] = optional_number(point.f_sd);
    row["F"] = optional_number(point.normalised);
    row["sd_F"] = optional_number(point.normalised_sd);
    strains.append(row);
  }
  out["strains"] = strains;
  py::list axial;
  static constexpr const char* axes[] = {"a", "b", "c"};
  for (const AxialEosFit& fit : results.axial.fits) {
    py::dict row = eos_fit(fit.cubed);
    row["axis"] = axes[fit.axis];
    row["L0"] = fit.l0;
    row["sd_L0"] = fit.sd_l0;
    row["M0"] = fit.m0;
    row["sd_M0"] = fit.sd_m0;
    row["Mp"] = fit.mp;
    row["sd_Mp"] = fit.sd_mp;
    axial.append(row);
  }
  out["axial"] = axial;
  return out;
}

py::object thermal_of(const AnalysedSeries& analysed) {
  const ThermalEosResults& results = analysed.thermal.results;
  if (results.quantities.empty()) return py::none();
  py::list quantities;
  for (const QuantityThermalEos& quantity : results.quantities) {
    py::dict row;
    row["name"] = quantity.name;
    row["cubed"] = quantity.cubed;
    row["weighted"] = quantity.weighted;
    py::list fits;
    for (const ThermalEosFit& fit : quantity.fits) {
      py::dict entry;
      entry["model"] = std::string(thermal_model_name(fit.model));
      py::list parameters;
      for (const ReportedParameter& parameter : reported_parameters(fit, quantity.cubed)) {
        py::dict p;
        p["name"] = parameter.name;
        p["value"] = parameter.value;
        p["sd"] = optional_number(parameter.sd);
        parameters.append(p);
      }
      entry["parameters"] = parameters;
      entry["n"] = fit.n;
      entry["k"] = fit.k;
      entry["sum_squares"] = fit.sum_squares;
      entry["rms"] = fit.rms;
      entry["chi2_nu"] = optional_number(fit.chi2_nu);
      entry["aicc"] = optional_number(fit.aicc);
      fits.append(entry);
    }
    row["fits"] = fits;
    row["preferred"] =
        quantity.preferred
            ? py::object(py::str(thermal_model_name(quantity.fits[*quantity.preferred].model)))
            : py::object(py::none());
    quantities.append(row);
  }
  py::dict out;
  out["quantities"] = quantities;
  out["reference_temperature"] = results.settings.reference_temperature;
  return out;
}

// A fault that ends a run, as the batch run reports it, with its status.
void note_fault(py::dict& out, const std::string& report, int status) {
  out["error"] = report;
  out["status"] = status;
}

// A run stopped by SIGINT or SIGTERM: said as interrupted (the package
// raises KeyboardInterrupt), and forgotten, so that the next run goes on.
void note_fault(py::dict& out, const RunFault& fault) {
  note_fault(out, fault.what(), fault.status());
  out["interrupted"] = fault.effect() == FaultEffect::interrupted;
  if (fault.effect() == FaultEffect::interrupted) forget_interruption();
}

// The GIL stays held for a run: two runs of one process at once would stage
// their files under the same temporary names in one folder.
py::dict analyse_run(const py::dict& given) {
  const BatchOptions options = options_from(given);
  Said said;
  py::dict out;
  out["error"] = py::none();
  out["status"] = 0;
  try {
    const AnalysedSeries analysed = analyse_series(options, said.messages);
    out["title"] = analysed.title;
    out["entries"] = entries_of(analysed.record);
    out["skipped"] = skipped_of(analysed.record);
    out["expansion"] = expansion_of(analysed);
    out["eos"] = eos_of(analysed);
    out["thermal_eos"] = thermal_of(analysed);
  } catch (const RunFault& fault) {
    note_fault(out, fault);
  } catch (const std::bad_alloc&) {
    note_fault(out, "out of memory", exit_internal);
  }
  out["messages"] = said.lines;
  return out;
}

// The batch run in the current directory, messages collected; the signal
// handlers are the batch run's for its length (an interruption stops it and
// puts nothing in place), then Python's again.
py::dict write_run(const py::dict& given) {
  const BatchOptions options = options_from(given);
  Said said;
  py::dict out;
  out["error"] = py::none();
  try {
    out["status"] = run_batch(options, said.messages);
  } catch (const RunFault& fault) {
    note_fault(out, fault);
  } catch (const std::bad_alloc&) {
    note_fault(out, "out of memory", exit_internal);
  }
  out["messages"] = said.lines;
  return out;
}

std::string listed_buffer_text(const std::string& title, const std::string& second_title,
                               const std::vector<std::string>& files, const std::vector<double>& x,
                               const std::vector<std::optional<double>>& sd) {
  std::vector<ListedEntry> entries;
  for (std::size_t i = 0; i < files.size(); ++i) entries.push_back({files[i], x[i], sd[i]});
  return buffer_text(title, second_title, entries);
}

}  // namespace
}  // namespace tkcell

PYBIND11_MODULE(_core, m) {
  using namespace tkcell;
  m.doc() = "The C++ core of the tkcell package: use the package tkcell, not this module.";
  m.attr("version") = tkcell_version;
  m.def("read_file", &read_file, py::arg("path"),
        "One file read as the batch run reads an entry's: {'error': None, 'cell': {...}, "
        "'notes': [...]}, or {'error': the batch run's words}.");
  m.def("analyse", &analyse_run, py::arg("options"),
        "The batch run of the options without its files: entries, skipped entries, analyses "
        "and messages.");
  m.def("write", &write_run, py::arg("options"),
        "The batch run of the options in the current directory, under its lock: status and "
        "messages.");
  m.def("buffer_text", &listed_buffer_text, py::arg("title"), py::arg("second_title"),
        py::arg("files"), py::arg("x"), py::arg("sd"),
        "The buffer file of the entries, as --make-buffer writes one.");
  std::vector<std::string> eos_models, thermal_models, strains;
  for (const auto& [name, model] : eos_keys()) eos_models.push_back(name);
  for (const auto& [name, model] : thermal_keys()) thermal_models.push_back(name);
  for (const auto& [name, kind] : strain_keys) strains.push_back(name);
  m.attr("eos_models") = eos_models;
  m.attr("thermal_eos_models") = thermal_models;
  m.attr("strains") = strains;
  std::vector<std::string> series;
  for (const auto& [name, variable] : series_keys()) series.push_back(name);
  m.attr("series") = series;
  m.attr("entry_name_length") = entry_name_length;
}
