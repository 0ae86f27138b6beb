// Writes the benchmark files of the other programs' formats:
//   make_format_files correct DIR COUNT BYTES   COUNT CORRECT.LP-like files and series.buf
//   make_format_files xds_ascii FILE BYTES      an XDS_ASCII.HKL of about BYTES
//   make_format_files mtz FILE BYTES            an MTZ file with BYTES of reflections
// The layouts follow the programs' files; the numbers are made up.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void fill(std::ofstream& out, std::uint64_t bytes, const std::string& line) {
  for (std::uint64_t written = 0; written + line.size() <= bytes; written += line.size())
    out << line;
}

void correct_series(const std::filesystem::path& dir, int count, std::uint64_t bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream buffer(dir / "series.buf", std::ios::binary);
  buffer << "benchmark CORRECT.LP series\nsecond title line\n";
  const std::string table_line =
      "     4.48      11843    2310      2316       99.7%       3.1%      3.3%    11839   34.70\n";
  const std::string tail =
      " UNIT_CELL_CONSTANTS=    78.42    78.42    37.24  90.000  90.000  90.000\n"
      " REFINED VALUES OF DIFFRACTION PARAMETERS DERIVED FROM   9437 INDEXED SPOTS\n"
      " UNIT CELL PARAMETERS     78.538    78.538    37.285  90.000  90.000  90.000\n"
      " E.S.D. OF CELL PARAMETERS  5.1E-03 5.1E-03 5.4E-03 0.0E+00 0.0E+00 0.0E+00\n"
      " CRYSTAL MOSAICITY (DEGREES)     0.059\n";
  for (int i = 0; i < count; ++i) {
    const std::string name = "CORRECT_" + std::to_string(i) + ".LP";
    std::ofstream out(dir / name, std::ios::binary);
    out << " **** CORRECT ****\n";
    fill(out, bytes * 9 / 10, table_line);
    out << tail;
    fill(out, bytes / 10, table_line);
    buffer << "'" << name << "' " << 300.0 - 0.1 * i << "\n";
  }
}

void xds_ascii(const std::filesystem::path& file, std::uint64_t bytes) {
  std::ofstream out(file, std::ios::binary);
  out << "!FORMAT=XDS_ASCII    MERGE=FALSE    FRIEDEL'S_LAW=FALSE\n"
         "!SPACE_GROUP_NUMBER=   96\n"
         "!UNIT_CELL_CONSTANTS=    78.538    78.538    37.285  90.000  90.000  90.000\n"
         "!REFLECTING_RANGE_E.S.D.=     0.059\n"
         "!END_OF_HEADER\n";
  fill(out, bytes,
       "   -28    -3    14  1.234E+02  5.678E+00  1234.5  2345.6   123.4 0.12345  100  0.98  "
       "-12.34\n");
  out << "!END_OF_DATA\n";
}

void mtz(const std::filesystem::path& file, std::uint64_t bytes) {
  const std::uint64_t words = bytes / 4;
  const auto header_word = static_cast<std::uint32_t>(21 + words);
  std::ofstream out(file, std::ios::binary);
  out << "MTZ ";
  for (int shift = 0; shift < 32; shift += 8)
    out << static_cast<char>((header_word >> shift) & 0xff);
  out << std::string("\x44\x41\x00\x00", 4) << std::string(80 - 12, '\0');
  fill(out, words * 4, std::string(4096, '\x01'));
  out << std::string(words * 4 % 4096, '\x01');
  const char* const records[] = {
      "VERS MTZ:V1.1",
      "NCOL        0          0        0",
      "CELL    78.5380   78.5380   37.2850   90.0000   90.0000   90.0000",
      "NDIF        1",
      "PROJECT       1 bench",
      "CRYSTAL       1 xtal",
      "DATASET       1 100K",
      "DCELL         1    78.5380   78.5380   37.2850   90.0000   90.0000   90.0000",
      "END"};
  for (const std::string text : records) out << text << std::string(80 - text.size(), ' ');
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "correct" && argc == 5) {
    correct_series(argv[2], std::atoi(argv[3]), std::strtoull(argv[4], nullptr, 10));
  } else if (kind == "xds_ascii" && argc == 4) {
    xds_ascii(argv[2], std::strtoull(argv[3], nullptr, 10));
  } else if (kind == "mtz" && argc == 4) {
    mtz(argv[2], std::strtoull(argv[3], nullptr, 10));
  } else {
    std::fprintf(stderr,
                 "usage: make_format_files correct DIR COUNT BYTES | xds_ascii FILE BYTES | mtz "
                 "FILE BYTES\n");
    return 2;
  }
  return 0;
}
