// Expected file contents written out by hand: records joined with CR LF, and
// the header block every curve file starts with.
#pragma once

#include <initializer_list>
#include <string>

namespace tkcell::testing {

// Records as a file (or the console) holds them: each ends with CR LF.
inline std::string crlf(std::initializer_list<std::string> records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record + "\r\n";
  return bytes;
}

// The twelve header records of a curve file.
inline std::string pgf_header(const std::string& title, const std::string& y_legend,
                              const std::string& column_line, const std::string& curve_title,
                              const std::string& points) {
  return crlf({"# MAIN LEGEND TEXT: " + title, "# X LEGEND TEXT   : Temperature (K)",
               "# Y LEGEND TEXT   : " + y_legend, column_line, "# NUMBER OF PATTERNS: 1",
               "#" + std::string(50, '-'), "# >>>>>>>> PATTERN #: 1",
               "#             TITLE : " + curve_title, "#  NUMBER OF POINTS : " + points,
               "#            MARKER : 1", "#              SIZE : 2", "#   DATA: X Y"});
}

}  // namespace tkcell::testing
