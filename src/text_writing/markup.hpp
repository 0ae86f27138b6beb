// Text made safe inside XML and HTML, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tkcell {

// The five markup characters as entities, control characters (not allowed
// in XML 1.0) dropped, always valid UTF-8: a text whose bytes above 0x7F
// form no UTF-8 sequence at all is Latin-1 (older titles and file names)
// and converted; in any other, each byte that starts no well-formed
// sequence (overlong forms, surrogates, lead bytes F5-FF, cut sequences)
// becomes U+FFFD.
std::string escape_markup(std::string_view text);

}  // namespace tkcell
