// Why an entry line of a buffer file is not valid, in words that say what to
// do: read again from the buffer file's text when the read of an entry
// failed, so that the loop itself stays as the dialogue has it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tkcell {

struct EntryLineAdvice {
  long line = 0;         // where the entry starts
  std::string text;      // that line, as the file has it (cut when long)
  std::string advice;    // "a name with blanks must be quoted: 'my data.LP' 210"
  long lines_after = 0;  // lines after it that are not blank, none of them read
};

// The entry that starts after line `after_line` of the buffer file
// `buffer_file` and whose read failed at line `failed_line`.
EntryLineAdvice advise_on_entry(const std::string& buffer_file, long after_line, long failed_line);

// The entry that starts after line `after_line` when the buffer file ended
// before its temperature (a name alone on the last line), or nothing when
// only blank lines follow that line.
std::optional<EntryLineAdvice> advise_on_last_entry(const std::string& buffer_file,
                                                    long after_line);

// Those of the buffer file's two title lines that read as an entry whose
// file exists (a name, then a number): a buffer file that lacks its titles
// loses its first two entries to them.
std::vector<long> titles_read_as_entries(const std::string& buffer_file);

// The first value of line `line`, unquoted: the entry's name as written,
// before the buffer file's reader cut it to its 64 characters.
std::string name_as_written(const std::string& buffer_file, long line);

}  // namespace tkcell
