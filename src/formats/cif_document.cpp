#include "formats/cif_document.hpp"

#include <exception>
#include <gemmi/cif.hpp>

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

}  // namespace

CifLookup look_up_cif_block(std::string_view bytes, const std::string& name,
                            const std::vector<CifTags>& kinds) {
  CifLookup lookup;
  cif::Document document;
  try {
    document = cif::read_memory(bytes.data(), bytes.size(), name.c_str());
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
  return lookup;
}

}  // namespace tkcell::formats
