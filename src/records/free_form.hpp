// Free-form (list-directed) input: one read statement fills an ordered list of
// targets from records, by the rules users type buffer files and answers in.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "records/line_reader.hpp"

namespace tkcell {

// A target is a fixed-length text (its size is its declared length) or a
// single-precision real. Targets that get no value keep their contents.
using FreeFormTarget = std::variant<std::string*, float*>;

// One statement from the source's next records onward. Gives a read status:
// read_ok, read_end_of_file, read_invalid_value, or the source's own failure.
int read_free_form(RecordSource& source, std::span<const FreeFormTarget> targets);

// One statement from an in-memory text, which is one record only: needing a
// value after its end gives read_ran_out.
int read_free_form_from_text(std::string_view record, std::span<const FreeFormTarget> targets);

}  // namespace tkcell
