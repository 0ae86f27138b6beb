// tkcell --make-buffer: writes a buffer file for the files named, to
// standard output, each with the temperature its file records or its path
// shows; or nothing at all, when any file has none.
#pragma once

#include "cli/command_line.hpp"

namespace tkcell {

// Gives the exit status: 0 when the buffer file was written, 3 when it was
// written but a file's recorded value and its path disagree and no
// --temperature-source chose, 1 when a file has no temperature or no reader
// knows it, 2 when the pattern is not a regular expression.
int make_buffer_main(const MakeBufferOptions& options);

}  // namespace tkcell
