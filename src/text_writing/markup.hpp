// Text made safe inside XML and HTML, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tkcell {

// The five markup characters as entities, control characters (not allowed
// in XML 1.0) dropped, whole UTF-8 sequences kept and any other byte taken
// as Latin-1, as in older titles and file names.
std::string escape_markup(std::string_view text);

}  // namespace tkcell
