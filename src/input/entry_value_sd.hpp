// The sd a batch run reads after an entry's value: `'p03.ins' 1.65 0.05`
// (or `'p03.ins',1.65,0.05`) gives the pressure 1.65 GPa an sd of 0.05 GPa.
// Exactly one number after the value is its sd; anything else is a comment,
// as it always was. A value written with a decimal comma (`200,5`) would read
// as 200 with an sd of 5: it is told, never taken.
#pragma once

#include <string>
#include <string_view>

namespace tkcell {

struct ValueSd {
  enum class Kind {
    none,           // nothing, or a comment
    sd,             // `sd` holds it
    decimal_comma,  // `text` is the value as written: "200,5"
    negative,       // `text` is the sd as written
    not_finite,     // `text` is the sd as written ("inf", "1e999")
  };
  Kind kind = Kind::none;
  double sd = 0.0;
  std::string text;
};

// `value_text`: the value's token as the entry writes it; `after_value`:
// the rest of its line, right after that token.
ValueSd value_sd(std::string_view value_text, std::string_view after_value);

}  // namespace tkcell
