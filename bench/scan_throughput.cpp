// Throughput of the .x scanner on one generated file of a few MB, next to a
// plain read of the same file and `cat` of it. Prints MB/s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/x_file_scanner.hpp"
#include "records/file_io.hpp"
#include "x_file_generator.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 8;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 50;
  const std::string path =
      (std::filesystem::temp_directory_path() / "tkcell-scan-bench.x").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << tkcell::bench::x_file_contents(1, megabytes << 20, 150.0);
  }
  const double size_mb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);

  std::vector<char> block;
  std::array<float, 6> cell{};
  float mosaicity = 0.0f;
  auto start = Clock::now();
  for (int i = 0; i < repetitions; ++i) {
    tkcell::XFile x_file(path, block);
    tkcell::recherche_unit_cell(x_file, cell);
    tkcell::recherche_mosaicite(x_file, mosaicity);
  }
  const double scan = seconds_since(start) / repetitions;

  std::vector<char> buffer(1 << 20);
  start = Clock::now();
  for (int i = 0; i < repetitions; ++i) {
    const int fd = tkcell::io::open_for_reading(path);
    while (tkcell::io::read_some(fd, buffer.data(), buffer.size()) > 0) {
    }
    tkcell::io::close_fd(fd);
  }
  const double plain_read = seconds_since(start) / repetitions;

  const std::string cat = "cat '" + path + "' > /dev/null";
  start = Clock::now();
  for (int i = 0; i < repetitions; ++i) {
    if (std::system(cat.c_str()) != 0) return 1;
  }
  const double cat_time = seconds_since(start) / repetitions;

  std::printf("file: %.1f MB, unit cell a = %.3f, mosaicity %.3f\n", size_mb, cell[0], mosaicity);
  std::printf("scanner    %8.0f MB/s\n", size_mb / scan);
  std::printf("plain read %8.0f MB/s\n", size_mb / plain_read);
  std::printf("cat        %8.0f MB/s (includes starting the process)\n", size_mb / cat_time);
  std::filesystem::remove(path);
  return 0;
}
