// The text of numbers for files and messages people and programs read:
// locale-free, the same on every system.
#pragma once

#include <string>

namespace tkcell {

// The shortest text that reads back to the same value (std::to_chars).
std::string shortest_text(double value);
std::string shortest_text(float value);

// `decimals` digits after the point, correctly rounded ("%.*f" without the
// locale).
std::string fixed_text(double value, int decimals);

// `digits` significant digits, in fixed or scientific notation as "%.*g"
// chooses, locale-free.
std::string significant_text(double value, int digits);

}  // namespace tkcell
