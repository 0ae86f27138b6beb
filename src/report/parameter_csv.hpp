// TK_parameters.csv: the accepted entries at full precision, for programs
// that should not parse fixed columns.
#pragma once

#include "records/output_file.hpp"
#include "series/observation.hpp"

namespace tkcell {

inline constexpr std::string_view parameter_csv_name = "TK_parameters.csv";

class ParameterCsv {
 public:
  // Creates the file with its header row; a refusal is a fault.
  ParameterCsv();
  void write_row(const Observation& observation);
  void close() { file_.close(); }

 private:
  OutputFile file_;
};

}  // namespace tkcell
