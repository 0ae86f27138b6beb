// tkcell: unit cell and mosaicity of a temperature series, written as a
// table and eight curve files. Without arguments the run is the dialogue;
// with arguments it is a batch run. Every fault that ends the run arrives at
// its front end, after the files written so far have been flushed and closed.
#include <csignal>
#include <exception>
#include <new>
#include <variant>

#include "cli/batch_main.hpp"
#include "cli/command_line.hpp"
#include "cli/make_buffer.hpp"
#include "driver/run.hpp"
#include "records/console.hpp"
#include "records/interruption.hpp"
#include "records/run_fault.hpp"

namespace {

int dialogue_main() {
  using namespace tkcell;
  Console console = Console::standard();
  int status = exit_normal;
  try {
    status = run_tkcell(console);
  } catch (const RunFault& fault) {
    // An interruption ends the dialogue as the signal always did, silently.
    if (fault.effect() == FaultEffect::interrupted) {
      console.close();
      end_by_signal(interruption_signal());
      return fault.status();
    }
    console.write_record({" *** tkcell stopped: ", fault.what()});
    status = fault.status();
  } catch (const std::bad_alloc&) {
    console.write_record({" *** tkcell stopped: out of memory"});
    status = exit_internal;
  } catch (const std::exception& error) {
    console.write_record({" *** tkcell stopped by an internal error: ", error.what()});
    status = exit_internal;
  }
  console.close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A reader that goes away (tkcell ... | head) must not kill the run before
  // the output files are flushed: console writes fail quietly instead.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  tkcell::ignore_file_size_signal();
  if (argc <= 1) return dialogue_main();
  const tkcell::Command command = tkcell::parse_command_line(argc, argv);
  if (const auto* batch = std::get_if<tkcell::BatchOptions>(&command)) {
    return tkcell::batch_main(*batch);
  }
  if (const auto* make_buffer = std::get_if<tkcell::MakeBufferOptions>(&command)) {
    return tkcell::make_buffer_main(*make_buffer);
  }
  return std::get<int>(command);
}
