// What every platform's interpreter launch shares.
#include "plot/command_interpreter.hpp"

namespace tkcell {

std::string system_service_report(int error_number) {
  return "AN ERROR WAS DETECTED IN THE SYSTEM SERVICE ROUTINE (SYSTEM CALL=SYSTEM, ERRNO=" +
         std::to_string(error_number) + ").";
}

}  // namespace tkcell
