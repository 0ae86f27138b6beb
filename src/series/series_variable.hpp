// What a series varies: the temperature (the default) or the pressure. The
// buffer file's second number on each entry line is this variable; the
// texts that name it in the files, pictures and messages come from here.
#pragma once

#include <string_view>

namespace tkcell {

enum class SeriesVariable { temperature, pressure };

struct SeriesVariableTexts {
  std::string_view name;         // "temperature": a CSV column, words in messages
  std::string_view unit;         // "K"
  std::string_view legend;       // the curve files' X legend
  std::string_view column_head;  // columns 1-6 of the curve files' column line
  std::string_view function_of;  // the curve titles' "=f(T)"
  std::string_view axis_label;   // the pictures' x axis
};

// Two values of the variable further apart than this disagree (a file's
// recorded value and the buffer file's, or the path's): half a kelvin,
// 0.05 GPa.
constexpr double disagreement(SeriesVariable variable) {
  return variable == SeriesVariable::pressure ? 0.05 : 0.5;
}

constexpr SeriesVariableTexts texts_of(SeriesVariable variable) {
  if (variable == SeriesVariable::pressure) {
    return {"pressure", "GPa", "Pressure (GPa)", "#  GPa", "=f(p)", "p (GPa)"};
  }
  return {"temperature", "K", "Temperature (K)", "#   TK", "=f(T)", "T (K)"};
}

}  // namespace tkcell
