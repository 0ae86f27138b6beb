// The outcome of one read statement: 0 success, -1 end of file, positive for
// any other failure. Callers mostly tell zero from non-zero; the positive
// values say which failure it was, for the reports.
#pragma once

namespace tkcell {

enum ReadStatus : int {
  read_ok = 0,
  read_end_of_file = -1,
  read_invalid_value = 1,  // a token that is not valid for its target
  read_io_error = 2,       // the operating system could not deliver the bytes
  read_ran_out = 3,        // an in-memory record ended before every target had its value
};

}  // namespace tkcell
