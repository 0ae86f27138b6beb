#include "cli/eos_step.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "text_writing/number_text.hpp"

namespace tkcell {

std::vector<EosPoint> eos_points(const CollectedSeries& record, std::vector<std::string>& files) {
  std::vector<EosPoint> points;
  for (const CollectedEntry& entry : record.accepted) {
    if (!entry.analysed()) continue;
    points.push_back(
        {entry.observation.temperature.value, entry.matched.volume, entry.matched.volume_sd});
    files.push_back(entry.observation.file);
  }
  return points;
}

std::vector<StrainPoint> strain_points(const std::vector<EosPoint>& points,
                                       const std::vector<std::string>& files, double v0) {
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
    return points[l].pressure < points[r].pressure;
  });
  std::vector<StrainPoint> strains;
  for (const std::size_t i : order) {
    const EosPoint& point = points[i];
    StrainPoint strain;
    strain.file = files[i];
    strain.pressure = point.pressure;
    strain.volume = point.volume;
    strain.f = eulerian_strain(v0, point.volume);
    strain.normalised = normalised_pressure(point.pressure, strain.f);
    if (point.volume_sd) {
      // df/dV = -(V0/V)^(2/3) / (3V); dF/dV by central differences.
      strain.f_sd =
          std::pow(v0 / point.volume, 2.0 / 3.0) / (3.0 * point.volume) * *point.volume_sd;
      const double step = 1e-6 * point.volume;
      const auto up = normalised_pressure(point.pressure, eulerian_strain(v0, point.volume + step));
      const auto down =
          normalised_pressure(point.pressure, eulerian_strain(v0, point.volume - step));
      if (strain.normalised && up && down) {
        strain.normalised_sd = std::fabs((*up - *down) / (2.0 * step)) * *point.volume_sd;
      }
    }
    strains.push_back(std::move(strain));
  }
  return strains;
}

EosStep run_eos_step(const CollectedSeries& record, const std::vector<EosModel>& models,
                     FitKind fit, const std::string& title, const std::string& buffer_file,
                     Messages& messages) {
  EosStep step;
  step.results.fit = fit;
  std::vector<std::string> files;
  const std::vector<EosPoint> points = eos_points(record, files);
  for (const EosModel model : models) {
    auto fitted = fit_eos(model, points, {fit});
    if (const std::string* why = std::get_if<std::string>(&fitted)) {
      const std::string failure = std::string(eos_model_name(model)) + ": " + *why;
      messages.warning("no equation of state " + failure);
      step.results.failures.push_back(failure);
    } else {
      step.results.fits.push_back(std::get<EosFit>(fitted));
    }
  }
  // V0 for f and F: the third-order fit's, else the first that was made.
  for (const EosModel preferred : {EosModel::bm3, EosModel::bm2, EosModel::vinet}) {
    const auto found = std::find_if(step.results.fits.begin(), step.results.fits.end(),
                                    [&](const EosFit& f) { return f.model == preferred; });
    if (found == step.results.fits.end()) continue;
    step.results.strain_model = preferred;
    step.results.strains = strain_points(points, files, found->value.v0);
    break;
  }
  step.files = write_eos_files(step.results, title, buffer_file);
  return step;
}

std::vector<std::string> eos_summary(const EosStep& step) {
  std::vector<std::string> lines;
  if (step.results.fits.empty()) return lines;
  lines.emplace_back("equations of state: V0 in A^3, K0 in GPa:");
  for (const EosFit& fit : step.results.fits) {
    lines.push_back("  " + std::string(eos_model_name(fit.model)) + " V0 " +
                    value_with_sd(fit.value.v0, fit.sd.v0) + ", K0 " +
                    value_with_sd(fit.value.k0, fit.sd.k0) + ", K' " +
                    (fit.model == EosModel::bm2 ? std::string("4 (fixed)")
                                                : value_with_sd(fit.value.kp, fit.sd.kp)));
  }
  return lines;
}

}  // namespace tkcell
