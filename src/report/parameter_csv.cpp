#include "report/parameter_csv.hpp"

#include <array>

#include "analysis/cell_with_uncertainty.hpp"
#include "text_writing/csv_fields.hpp"

namespace tkcell {

namespace {

constexpr std::string_view header =
    "file,format,temperature,a,b,c,alpha,beta,gamma,volume,mosaicity,"
    "sd_a,sd_b,sd_c,sd_alpha,sd_beta,sd_gamma,sd_volume,file_temperature";

}  // namespace

ParameterCsv::ParameterCsv() : file_(OutputFile::create(std::string(parameter_csv_name))) {
  file_.write_record(header);
}

void ParameterCsv::write_row(const Observation& observation) {
  const FileContents& contents = observation.contents;
  const CellWithUncertainty& measured = observation.cell;
  const std::array<double, 6>& cell = measured.cell;
  std::array<std::string, 7> sd;
  for (std::size_t i = 0; i < 6; ++i) sd[i] = csv_number(measured.sd_of(i));
  sd[6] = csv_number(measured.volume_sd);
  const std::string mosaicity =
      contents.mosaicity ? csv_number(contents.mosaicity->value) : std::string();
  const std::string file = csv_text(observation.file);
  const std::string temperature = csv_number(observation.temperature.value);
  std::array<std::string, 6> values;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = csv_number(cell[i]);
  const std::string volume = csv_number(measured.volume);
  const std::string file_temperature = csv_number(contents.file_temperature);
  file_.write_record(
      csv_record({file, csv_text(contents.format), temperature, values[0], values[1], values[2],
                  values[3], values[4], values[5], volume, mosaicity, sd[0], sd[1], sd[2], sd[3],
                  sd[4], sd[5], sd[6], file_temperature}));
}

}  // namespace tkcell
