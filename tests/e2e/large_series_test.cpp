// A long series through the analyses that fit every entry at once: their
// memory must grow with the entries, not with their square. White's (1980)
// HC0 covariance (J^T J)^-1 J^T diag(r^2) J (J^T J)^-1 was formed through
// an n x n identity: 2000 entries took 32 MB for it, 20,000 took 3.2 GB.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/batch_folder.hpp"

namespace tkcell {
namespace {

// The series of `entries` entries with a step of 0.2 % above 500 K, and
// the peak memory of its run with --breaks --expansion.
long peak_memory_kib(int entries) {
  Folder folder;
  folder.harness.time_limit(600);
  std::string buffer = "a long heating series\nmade by the test\n";
  char line[160];
  for (int i = 0; i < entries; ++i) {
    const double t = 100.0 + 800.0 * i / entries;
    // A monoclinic cell growing linearly.
    const double s = 1e-5 * t + (t > 500.0 ? 0.002 : 0.0);
    const std::string name = "e" + std::to_string(i) + ".ins";
    std::snprintf(
        line, sizeof line,
        "TITL e\nCELL 1.0 %.6f %.6f %.6f 90 95 90\nZERR 4 0.0001 0.0001 0.0001 0 0.001 0\n"
        "END\n",
        10.0 * (1 + s), 12.0 * (1 + 2 * s), 14.0 * (1 + 0.5 * s));
    folder.write(name, line);
    std::snprintf(line, sizeof line, "%s %.4f\n", name.c_str(), t);
    buffer += line;
  }
  folder.write("series.buf", buffer);
  const auto run = folder.harness.run_with({"-q", "--breaks", "--expansion", "series.buf"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(holds(folder.read("TK_breaks.csv"), "\nstep,")) << entries;
  return run.peak_memory_kib;
}

TEST(LargeSeries, BreaksAndExpansionOf2000EntriesTakeLittleMoreMemoryThanOf100) {
  const long base = peak_memory_kib(100);
  // 2000 entries' own data are under a megabyte, their analyses' a few
  // (13 MB more under AddressSanitizer); one 2000 x 2000 matrix is 32 MB.
  EXPECT_LT(peak_memory_kib(2000) - base, 24 * 1024);
}

}  // namespace
}  // namespace tkcell
