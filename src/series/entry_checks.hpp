// The checks of one accepted entry, made as it is read: the value of the
// series' variable the entry's file records against the buffer file's, and
// values no real series has (a temperature below absolute zero, a pressure
// far below zero, a cell that cannot exist, a value the table's single
// precision shows as Inf or NaN). They return what they found;
// the front end says it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crystal/series_variable.hpp"
#include "series/observation.hpp"

namespace tkcell {

// What the file records of a series' variable: its temperature or its
// pressure.
std::optional<double> recorded_value(const FileContents& contents, SeriesVariable variable);
// The uncertainty the file gives that value.
std::optional<double> recorded_sd(const FileContents& contents, SeriesVariable variable);

// Whether two values of the variable disagree (are further apart than its
// disagreement limit).
bool values_disagree(double one, double other, SeriesVariable variable);

// What is wrong with the entry, each text to follow the entry's file name
// (" records 150 K, ...", ": temperature -173 K: ..."). `value_text` is the
// variable's value as the buffer file writes it.
std::vector<std::string> check_entry(const Observation& observation, SeriesVariable variable,
                                     std::string_view value_text);

}  // namespace tkcell
