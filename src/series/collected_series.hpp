// What the end of a run needs of the whole series: kept only when an
// analysis or a picture is asked for, so memory stays flat otherwise.
#pragma once

#include <string>
#include <vector>

#include "series/observation.hpp"

namespace tkcell {

// Every entry of the buffer file the loop reached, accepted or not.
struct EntryOutcome {
  long line = 0;
  std::string file;
  std::string format;  // empty when the entry was skipped
  double temperature = 0.0;
  std::string skipped_because;  // empty when the entry was accepted
};

struct CollectedSeries {
  std::vector<Observation> accepted;
  std::vector<EntryOutcome> entries;
};

}  // namespace tkcell
