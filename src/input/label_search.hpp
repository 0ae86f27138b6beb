// Finds the next byte that could begin a label ('u' of "unit cell" or 'm' of
// "mosaicity"). The reflection list, nearly all of an .x file, holds only
// digits, blanks, points and minus signs, so this search runs through it at
// memory speed and stops only in the few keyword lines at the end.
#pragma once

namespace tkcell {

// First 'u' or 'm' in [from, to), or `to` when there is none.
const char* find_label_initial(const char* from, const char* to) noexcept;

}  // namespace tkcell
