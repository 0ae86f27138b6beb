// Whole-line records on arbitrary bytes and block sizes, against a plain
// split of the same bytes: a record ends at LF, its text at the first CR.
#include <cstdint>
#include <string>
#include <vector>

#include "memory_file.hpp"
#include "records/line_reader.hpp"
#include "records/read_status.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t block_size = 1 + data[0] % 64;
  const std::size_t keep = data[1];
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::vector<std::string> expected;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t line_feed = bytes.find('\n', start);
    const std::size_t line_end = line_feed == std::string::npos ? bytes.size() : line_feed;
    std::string text = bytes.substr(start, line_end - start);
    text = text.substr(0, text.find('\r'));
    expected.push_back(text.substr(0, keep));
    start = line_end + 1;
  }

  tkcell::fuzz::MemoryFile file(data + 2, size - 2);
  const tkcell::InputFile input = tkcell::InputFile::borrow(file.fd(), "fuzz input");
  tkcell::LineReader reader(input, block_size);
  std::string text;
  for (const std::string& want : expected) {
    if (reader.read_record(text, keep) != tkcell::read_ok || text != want) __builtin_trap();
  }
  if (reader.read_record(text, keep) != tkcell::read_end_of_file) __builtin_trap();
  return 0;
}
