// Reads fixture bytes through the reader of every format, as a batch run
// reads an entry's file.
#pragma once

#include <string>
#include <variant>

#include "formats/any_format_reader.hpp"
#include "records/input_file.hpp"
#include "support/temp_dir.hpp"

namespace tkcell::testing {

struct FormatRead {
  CellOrReason result;
  FileNotes notes;
  const FileContents& contents() const { return std::get<FileContents>(result); }
  bool has_cell() const { return std::holds_alternative<FileContents>(result); }
  const std::string& reason() const { return std::get<NoCell>(result).reason; }
};

inline FormatRead read_any(const std::string& bytes, const std::string& name = "fixture") {
  TempDir dir;
  const std::string path = dir.write(name, bytes);
  formats::AnyFormatReader reader;
  FormatRead read{NoCell{}, {}};
  read.result = reader.read(InputFile::open(path), read.notes);
  return read;
}

}  // namespace tkcell::testing
