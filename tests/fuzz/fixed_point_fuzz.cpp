// The fixed-point field on any single-precision bit pattern, every width 1 to
// 30 and decimals 0 to 12: always exactly w characters, and the same as the
// plain exact renderer of the tests.
#include <cstdint>
#include <cstring>

#include "records/fixed_field.hpp"
#include "support/reference_fixed_point.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::uint32_t bits = 0;
  std::memcpy(&bits, data, sizeof bits);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  const int width = 1 + data[4] % 30;
  const int decimals = data[5] % 13;
  std::string field;
  tkcell::append_fixed_point(field, value, width, decimals);
  if (field.size() != static_cast<std::size_t>(width)) __builtin_trap();
  if (field != tkcell::testing::reference_fixed_point(value, width, decimals)) __builtin_trap();
  return 0;
}
