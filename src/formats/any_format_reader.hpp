// Reads an entry's file whatever program wrote it, recognised by content: a
// DENZO unit cell line first (after the MTZ and XDS reflection files, known
// by their first bytes and too large to scan), then the text formats.
#pragma once

#include <string>
#include <vector>

#include "formats/entry_file_reader.hpp"

namespace tkcell::formats {

class AnyFormatReader : public EntryFileReader {
 public:
  explicit AnyFormatReader(bool read_doubles = true) : EntryFileReader(read_doubles) {}
  CellOrReason read(InputFile file, FileNotes& notes) override;

 private:
  // The whole file (up to 64 MiB) through the text readers.
  CellOrReason read_whole_text(const std::string& name, int fd, FileNotes& notes);

  std::vector<char> scan_block_;
  std::string text_;  // the file's bytes when it is not DENZO output
};

}  // namespace tkcell::formats
