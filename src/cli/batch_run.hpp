// The batch front end: the same run as the dialogue, driven by the command
// line, with messages on standard error and no question asked.
#pragma once

namespace tkcell {

// The whole batch run from the command line; gives the exit status.
int batch_main(int argc, char** argv);

}  // namespace tkcell
