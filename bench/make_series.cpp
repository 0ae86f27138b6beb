// Writes a benchmark series: DENZO-like .x files, a buffer file naming them
// and the console answers of a run that plots nothing.
//   make_series DIR ENTRIES BYTES_PER_FILE [SEED] [DISTINCT_FILES]
// With DISTINCT_FILES smaller than ENTRIES the entries cycle through that
// many files (a very long buffer file over a few small .x files).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "x_file_generator.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DIR ENTRIES BYTES_PER_FILE [SEED] [DISTINCT_FILES]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const long entries = std::atol(argv[2]);
  const std::size_t bytes = std::strtoull(argv[3], nullptr, 10);
  const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
  const long distinct = argc > 5 ? std::atol(argv[5]) : entries;
  std::filesystem::create_directories(dir);

  char name[32];
  for (long i = 0; i < distinct; ++i) {
    std::snprintf(name, sizeof name, "x_%07ld.x", i);
    std::ofstream out(dir / name, std::ios::binary);
    out << tkcell::bench::x_file_contents(
        seed * 1000003 + static_cast<std::uint64_t>(i), bytes,
        300.0 - 250.0 * static_cast<double>(i) / static_cast<double>(distinct));
  }
  std::ofstream buffer(dir / "series.buf", std::ios::binary);
  buffer << "benchmark series, " << entries << " entries\nsecond title line\n";
  for (long i = 0; i < entries; ++i) {
    std::snprintf(name, sizeof name, "x_%07ld.x", i % distinct);
    buffer << name << ' ' << 300.0 - 250.0 * static_cast<double>(i) / static_cast<double>(entries)
           << '\n';
  }
  std::ofstream answers(dir / "answers.txt", std::ios::binary);
  answers << "series.buf\n";
  for (int i = 0; i < 8; ++i) answers << "n\n";
  return 0;
}
