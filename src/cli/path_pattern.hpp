// The --temperature-from expression, checked before it is used: the
// standard library's matcher backtracks, so a pattern whose matching time
// cannot be bounded (a repeated group that itself repeats, alternatives
// repeated, deep nesting, back-references) is refused as a usage error
// rather than left to hang or overflow the stack. The paths it is matched
// against hold at most 64 characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tkcell {

// Why the pattern is refused, or nothing when it may be used.
std::optional<std::string> unbounded_pattern(std::string_view pattern);

}  // namespace tkcell
