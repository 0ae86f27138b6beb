// The records of a CSV file the run wrote (CR LF line ends) and the fields
// of one record (no quoted fields: the numeric files have none).
#pragma once

#include <string>
#include <vector>

namespace tkcell {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

// "a,,b," gives four fields, the last empty.
inline std::vector<std::string> fields_of(const std::string& record) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = record.find(',', start);
    fields.push_back(record.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace tkcell
