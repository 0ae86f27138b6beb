// A fit's correlation matrix as text lines and as an HTML table: the lower
// triangle, each parameter named, four decimals.
#pragma once

#include <Eigen/Dense>
#include <string>
#include <vector>

namespace tkcell {

// "correlations:" then one line per parameter, each after `indent`.
std::vector<std::string> correlation_lines(const std::vector<std::string>& names,
                                           const Eigen::MatrixXd& correlation,
                                           const std::string& indent);

// The same as a table; `names` are written as markup.
std::string correlation_table(const std::vector<std::string>& names,
                              const Eigen::MatrixXd& correlation);

}  // namespace tkcell
