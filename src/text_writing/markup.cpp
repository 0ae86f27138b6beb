#include "text_writing/markup.hpp"

namespace tkcell {

std::string escape_markup(std::string_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '&':
        escaped += "&amp;";
        continue;
      case '<':
        escaped += "&lt;";
        continue;
      case '>':
        escaped += "&gt;";
        continue;
      case '"':
        escaped += "&quot;";
        continue;
      case '\'':
        escaped += "&#39;";
        continue;
      default:
        break;
    }
    if (byte < 0x80) {
      // Control characters are not allowed in XML 1.0.
      if (byte >= 0x20 || byte == '\t' || byte == '\n') escaped += static_cast<char>(byte);
      continue;
    }
    // A whole UTF-8 sequence stays; any other byte is taken as Latin-1, as
    // in older titles and file names.
    const std::size_t length = byte >= 0xF0 && byte < 0xF5   ? 4
                               : byte >= 0xE0                ? 3
                               : byte >= 0xC2 && byte < 0xE0 ? 2
                                                             : 0;
    bool sequence = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; sequence && k < length; ++k) {
      sequence = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (sequence) {
      escaped.append(text.substr(i, length));
      i += length - 1;
    } else {
      escaped += static_cast<char>(0xC0 | (byte >> 6));
      escaped += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return escaped;
}

}  // namespace tkcell
