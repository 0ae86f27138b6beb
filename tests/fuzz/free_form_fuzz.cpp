// Free-form statements on arbitrary bytes, in the three forms the program
// uses: an in-memory value text, a file read statement by statement, and the
// console. Targets keep their fixed lengths whatever the input.
#include <array>
#include <cstdint>
#include <string>

#include "memory_file.hpp"
#include "records/free_form.hpp"
#include "records/read_status.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned shape = data[0];
  ++data;
  --size;
  std::string name(shape % 2 == 0 ? 64 : 16, ' ');
  std::array<float, 6> numbers{};
  std::array<tkcell::FreeFormTarget, 7> targets{&name,       &numbers[0], &numbers[1], &numbers[2],
                                                &numbers[3], &numbers[4], &numbers[5]};
  const std::size_t count = 1 + (shape >> 1) % 7;
  const std::span<const tkcell::FreeFormTarget> used(targets.data(), count);

  if ((shape >> 4) % 2 == 0) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int status = tkcell::read_free_form_from_text(text, used);
    if (status == tkcell::read_end_of_file) __builtin_trap();  // one record: it runs out instead
  } else {
    tkcell::fuzz::MemoryFile file(data, size);
    const tkcell::InputFile input = tkcell::InputFile::borrow(file.fd(), "fuzz input");
    tkcell::LineReader reader(input, 1 + (shape >> 5));
    for (int statement = 0; statement < 64; ++statement) {
      if (tkcell::read_free_form(reader, used) == tkcell::read_end_of_file) break;
    }
  }
  if (name.size() != (shape % 2 == 0 ? 64u : 16u)) __builtin_trap();
  return 0;
}
