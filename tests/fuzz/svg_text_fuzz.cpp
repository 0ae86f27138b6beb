// Arbitrary bytes as a plot's title and a series' name: the SVG must always
// be well-formed XML in UTF-8 (checked here by a small reader of its own:
// every character allowed in XML 1.0, tags nested and closed, attribute
// values quoted, every & an entity).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/svg/polar_sections.hpp"
#include "report/svg/svg_drawing.hpp"

namespace {

// The next character's code point, or -1 for ill-formed UTF-8.
long next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return -1;
  long code = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
  }
  const long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length]) return -1;  // overlong
  i += length;
  return code;
}

bool allowed_in_xml(long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool entity_at(std::string_view text, std::size_t i) {
  for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"}) {
    if (text.substr(i, entity.size()) == entity) return true;
  }
  return false;
}

bool well_formed(std::string_view svg) {
  for (std::size_t i = 0; i < svg.size();) {
    const long c = next_code_point(svg, i);
    if (c < 0 || !allowed_in_xml(c)) return false;
  }
  std::vector<std::string> open;
  for (std::size_t i = 0; i < svg.size(); ++i) {
    if (svg[i] == '&' && !entity_at(svg, i)) return false;
    if (svg[i] != '<') continue;
    const std::size_t end = svg.find('>', i);
    if (end == std::string_view::npos) return false;
    std::string_view tag = svg.substr(i + 1, end - i - 1);
    // Inside a tag: quotes balanced, no < and no & but entities.
    bool quoted = false;
    for (std::size_t k = 0; k < tag.size(); ++k) {
      if (tag[k] == '"') quoted = !quoted;
      if (tag[k] == '<' || (tag[k] == '&' && !entity_at(svg, i + 1 + k))) return false;
    }
    if (quoted) return false;
    if (tag.starts_with("/")) {
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
    } else if (!tag.ends_with("/")) {
      open.emplace_back(tag.substr(0, tag.find_first_of(" \t\n")));
    }
    i = end;
  }
  return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tkcell::svg;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
  Drawing drawing;
  drawing.title = bytes.substr(0, split);
  drawing.subtitle = bytes.substr(split);
  drawing.y_label = bytes;
  drawing.series.push_back(
      {bytes.substr(split), {{100, 1, 0.1}, {200, 2, std::nullopt}}, true, false, std::nullopt});
  drawing.series.push_back(
      {drawing.title, {{100, 1, std::nullopt}, {200, 2, std::nullopt}}, false, true, 0});
  // A curve with its band, an entry left out beyond the frame, residuals.
  drawing.series.back().points[0].error = 0.5;
  Series stranger{bytes, {{150, 1e6, 0.1, 0.2}}, true, false, 1};
  stranger.left_out = true;
  drawing.series.push_back(stranger);
  drawing.residuals.push_back(drawing.series.front());
  drawing.residual_label = bytes;
  if (!well_formed(render_svg(drawing))) __builtin_trap();
  PolarDrawing polar{drawing.title, drawing.subtitle, bytes, {}};
  polar.panels.push_back(
      {bytes, bytes, drawing.title, {1.0, -2.0, 3.0, -0.5}, {{bytes, 0.3, 0.4}}});
  if (!well_formed(render_polar_svg(polar))) __builtin_trap();
  return 0;
}
