// A plain reader of .x files, line by line from the top for each label: the
// independent answer the block scanner is compared against.
#pragma once

#include <string>

#include "input/x_file_scanner.hpp"
#include "records/line_reader.hpp"
#include "records/read_status.hpp"

namespace tkcell::testing {

struct ReferenceLine {
  bool found = false;
  long line_number = 0;
  std::string text;
};

inline ReferenceLine reference_first_line(const std::string& path, const char* label) {
  const InputFile file = InputFile::open(path);
  LineReader reader(file, 7);
  std::string text;
  ReferenceLine result;
  while (reader.read_record(text, x_line_columns) == read_ok) {
    if (text.size() >= x_label_columns && text.compare(0, x_label_columns, label) == 0) {
      result.found = true;
      result.line_number = reader.line_number();
      result.text = text;
      break;
    }
  }
  return result;
}

}  // namespace tkcell::testing
