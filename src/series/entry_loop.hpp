// The loop over the buffer entries that every run goes through: read an
// entry, read its file, write its table row and curve lines, and tell the
// front end what became of it. The dialogue and the batch run differ only in
// what they do with those events and which reader reads the files.
#pragma once

#include <optional>
#include <string>

#include "input/buffer_file.hpp"
#include "output/open_xy_files.hpp"
#include "series/entry_file_reader.hpp"
#include "series/observation.hpp"

namespace tkcell {

// Where an entry stands in the buffer file.
struct EntryPlace {
  long line = 0;             // in the buffer file, counted from 1
  std::string name;          // the entry's file name, trailing blanks removed
  double temperature = 0.0;  // the buffer file's, as its text states it
  // When a slash cut the name short: the entry written with the name quoted
  // (`'100K/CORRECT.LP' 100`), which is what the user meant.
  std::optional<std::string> slash_cut_quoted;
};

class SeriesEvents {
 public:
  virtual ~SeriesEvents() = default;
  // After the entry's row and curve lines are written.
  virtual void accepted(const Observation& observation, const EntryPlace& place,
                        const FileNotes& notes) = 0;
  virtual void skipped(const EntryPlace& place, const NoCell& why, const FileNotes& notes) = 0;
  // The entries end at a line that is not a valid entry.
  virtual void invalid_entry_line(long line) = 0;
  // The entry's file does not exist: the loop ends early.
  virtual void file_missing(const EntryPlace& place) = 0;
  // A fault that ends the run while the entry's file is read: the report
  // thrown on may say more about the entry.
  virtual std::string explain_fault(const EntryPlace& place, const std::string& report) = 0;
};

enum class SeriesEnd { entries_ended, file_missing };

// Precondition: the nine files are open with their heads and the buffer file
// stands after its title lines. Runs until the entries end; the end markers
// are the caller's.
SeriesEnd run_entry_loop(BufferFile& buffer, OutputFiles& files, EntryFileReader& reader,
                         SeriesEvents& events);

}  // namespace tkcell
