#include "formats/cif_document.hpp"

#include <algorithm>
#include <exception>
#include <gemmi/cif.hpp>
#include <string_view>

namespace tkcell::formats {

namespace {

namespace cif = gemmi::cif;

std::optional<std::string> value_of(cif::Block& block, const char* tag) {
  if (tag == nullptr) return std::nullopt;
  cif::Column column = block.find_values(tag);
  if (column.item() == nullptr || column.length() == 0 || cif::is_null(column[0])) {
    return std::nullopt;
  }
  return cif::as_string(column[0]);
}

bool starts_with_data(std::string_view line) {
  if (line.size() < 5) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if ((line[i] | 0x20) != "data"[i]) return false;
  }
  return line[4] == '_';
}

// The text of each data block (the first with what comes before it): a
// block starts at a line that starts with data_ outside a text field.
std::vector<std::string_view> block_texts(std::string_view bytes) {
  std::vector<std::size_t> starts{0};
  bool in_text_field = false;
  for (std::size_t position = 0; position < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', position), bytes.size());
    const std::string_view line = bytes.substr(position, end - position);
    if (!line.empty() && line.front() == ';') {
      in_text_field = !in_text_field;
    } else if (!in_text_field && starts_with_data(line) && position > 0) {
      starts.push_back(position);
    }
    position = end + 1;
  }
  std::vector<std::string_view> blocks;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
    blocks.push_back(bytes.substr(starts[i], end - starts[i]));
  }
  return blocks;
}

bool names_a_kind(std::string_view text, const std::vector<CifTags>& kinds) {
  for (const CifTags& tags : kinds) {
    if (text.find(tags.front()) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

CifLookup look_up_cif_block(std::string_view bytes, const std::string& name,
                            const std::vector<CifTags>& kinds) {
  CifLookup lookup;
  // Each block is parsed on its own, and only one that names a wanted tag:
  // a file of a million blocks whose first has the cell costs one block.
  for (const std::string_view text : block_texts(bytes)) {
    if (!names_a_kind(text, kinds)) continue;
    cif::Document document;
    try {
      document = cif::read_memory(text.data(), text.size(), name.c_str());
    } catch (const std::exception& error) {
      lookup.error = CifSyntaxError{error.what()};
      return lookup;
    }
    for (cif::Block& block : document.blocks) {
      for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        if (block.find_values(kinds[kind].front()).item() == nullptr) continue;
        CifBlockValues values{kind, {}};
        for (const char* tag : kinds[kind]) values.values.push_back(value_of(block, tag));
        lookup.block = std::move(values);
        return lookup;
      }
    }
  }
  return lookup;
}

}  // namespace tkcell::formats
