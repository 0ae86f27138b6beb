// Why an entry line of a buffer file is not valid, in words that say what to
// do: read again from the buffer file's text when the read of an entry
// failed, so that the loop itself stays as the dialogue has it.
#pragma once

#include <string>

namespace tkcell {

struct EntryLineAdvice {
  long line = 0;       // where the entry starts
  std::string text;    // that line, as the file has it (cut when long)
  std::string advice;  // "a name with blanks must be quoted: 'my data.LP' 210"
};

// The entry that starts after line `after_line` of the buffer file
// `buffer_file` and whose read failed at line `failed_line`.
EntryLineAdvice advise_on_entry(const std::string& buffer_file, long after_line, long failed_line);

// The first value of line `line`, unquoted: the entry's name as written,
// before the buffer file's reader cut it to its 64 characters.
std::string name_as_written(const std::string& buffer_file, long line);

}  // namespace tkcell
