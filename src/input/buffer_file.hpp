// The buffer file: two title lines, then one entry per line naming an .x file
// and its temperature in kelvin.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/free_form.hpp"
#include "records/input_file.hpp"
#include "records/line_reader.hpp"

namespace tkcell {

inline constexpr std::size_t title_length = 128;
inline constexpr std::size_t entry_name_length = 64;

class BufferFile {
 public:
  // Opens the buffer file for sequential reading; a refusal is a fault.
  explicit BufferFile(const std::string& name) : file_(InputFile::open(name)), lines_(file_) {}
  BufferFile(const BufferFile&) = delete;
  BufferFile& operator=(const BufferFile&) = delete;

  const std::string& name() const noexcept { return file_.name(); }
  const io::FileIdentity& identity() const noexcept { return file_.identity(); }
  LineReader& lines() noexcept { return lines_; }

 private:
  InputFile file_;
  LineReader lines_;
};

// Reads lines 1 and 2 into 128-character texts. A file of fewer than two
// lines ends the run (end of input where a line is required).
void read_title_lines(BufferFile& buffer, std::string& title_line, std::string& second_title_line);

// Counts the lines after the title lines (every line: blank ones, faulty ones
// and a last line without line end included), goes back to the start and
// reads the title lines again, leaving the file just after line 2.
std::int32_t counting_pass(BufferFile& buffer, std::string& title_line,
                           std::string& second_title_line);

// Reads the next entry into the 64-character name and the temperature by the
// free-form rules; values the entry leaves out keep what they held. Gives the
// read status; on a failure, `buffer.lines().line_number()` is the line.
int read_buffer_entry(BufferFile& buffer, std::string& entry_name, float& temperature);
// The same, keeping the temperature's text; `end` tells whether a slash cut
// the name short.
int read_buffer_entry(BufferFile& buffer, std::string& entry_name, RealWithText& temperature,
                      StatementEnd* end);

// A name as an entry writes it quoted: between apostrophes, an apostrophe in
// it doubled, so that slashes, blanks and commas are part of the name.
std::string quoted_entry_name(std::string_view name);

}  // namespace tkcell
