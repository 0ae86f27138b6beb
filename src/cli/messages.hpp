// Messages of a batch run: lines on standard error, each starting "tkcell: ".
// Standard output is left for data. A message that cannot be written is
// dropped: it must never end the run or cost an output file.
#pragma once

#include <string>
#include <string_view>

namespace tkcell {

class Messages {
 public:
  void line(std::string_view text);
  void warning(std::string_view text);
  // How many warnings were given (--strict makes any a status of its own).
  long warnings() const { return warnings_; }

 private:
  long warnings_ = 0;
};

// Where a message about an entry points: "series.buf, line 7: ".
std::string at_buffer_line(std::string_view buffer_file, long line);

}  // namespace tkcell
