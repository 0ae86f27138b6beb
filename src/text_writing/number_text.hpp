// The text of numbers for files and messages people and programs read:
// locale-free, the same on every system.
#pragma once

#include <optional>
#include <string>

namespace tkcell {

// The shortest text that reads back to the same value (std::to_chars).
std::string shortest_text(double value);
std::string shortest_text(float value);

// `decimals` digits after the point, correctly rounded ("%.*f" without the
// locale).
std::string fixed_text(double value, int decimals);

// A value with its standard uncertainty as crystallographers write it (IUCr,
// CIF): the uncertainty rounded to two significant digits when they are 10
// to 19, else to one; the value rounded to the same decimal place; the
// uncertainty in parentheses in units of that place: 10.2728(6), 0.0123(15),
// 67.3(19). A place left of the units keeps the value's units below 10^6
// (226941(39)); a value of 10^6 or more, or one that needs more than five
// decimals, takes an exponent: 1.234(12)e6, 2(7)e-7. No uncertainty, 0 (an
// angle fixed by symmetry) or one below 1e-10 of the value (rounding noise):
// the value alone, to ten significant digits.
std::string value_with_sd(double value, std::optional<double> sd);

// The same, always with an exponent of the larger of the value and its
// uncertainty (1.5(6)e-4, 2(7)e-7), for a column of small coefficients that
// must read alike whatever their size.
std::string value_with_sd_exponent(double value, std::optional<double> sd);

// `digits` significant digits, in fixed or scientific notation as "%.*g"
// chooses, locale-free.
std::string significant_text(double value, int digits);

}  // namespace tkcell
