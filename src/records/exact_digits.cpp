// A single-precision value is m x 2^k with m below 2^24 and k from -149 to
// 104. The integer part is m shifted, the fraction m's low bits over 2^-k;
// fraction digits come from multiplying by ten. Small 32-bit limb numbers
// cover the ends of the range; 64-bit integers the common middle.
#include "records/exact_digits.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tkcell {

namespace {

// A non-negative integer below 2^160 in 32-bit limbs, least significant first.
struct Limbs {
  static constexpr int size = 5;
  std::uint32_t limb[size] = {};

  bool is_zero() const noexcept {
    for (std::uint32_t l : limb) {
      if (l != 0) return false;
    }
    return true;
  }
  // Divides by 10 and gives the remainder.
  unsigned divide_by_10() noexcept {
    std::uint64_t remainder = 0;
    for (int i = size - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(current / 10);
      remainder = current % 10;
    }
    return static_cast<unsigned>(remainder);
  }
  // Multiplies by 10 and gives what goes past bit `bits`, keeping the rest.
  unsigned times_10_above(int bits) noexcept {
    std::uint64_t carry = 0;
    for (std::uint32_t& l : limb) {
      const std::uint64_t product = static_cast<std::uint64_t>(l) * 10 + carry;
      l = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    // bits <= 149: the digit stands in limb bits/32 and the next one.
    const int word = bits / 32;
    const int shift = bits % 32;
    std::uint64_t high = limb[word] >> shift;
    if (word + 1 < size) high |= static_cast<std::uint64_t>(limb[word + 1]) << (32 - shift);
    limb[word] &= (shift == 0 ? 0u : (std::uint32_t{1} << shift) - 1);
    for (int i = word + 1; i < size; ++i) limb[i] = 0;
    return static_cast<unsigned>(high);
  }
};

class DigitSink {
 public:
  explicit DigitSink(ExactDigits& out) : out_(out) {}
  bool full() const noexcept { return count_ == exact_digit_count; }
  void put(unsigned digit) noexcept {
    if (count_ < exact_digit_count) out_.digits[count_++] = static_cast<char>('0' + digit);
  }
  void pad() noexcept {
    while (count_ < exact_digit_count) out_.digits[count_++] = '0';
  }

 private:
  ExactDigits& out_;
  int count_ = 0;
};

// The decimal digits of an integer, most significant first, as many as fit.
template <typename Integer>
int put_integer(Integer value, DigitSink& sink) {
  char reversed[64];
  int length = 0;
  while (value != 0) {
    reversed[length++] = static_cast<char>(value % 10);
    value /= 10;
  }
  for (int i = length - 1; i >= 0; --i) sink.put(static_cast<unsigned>(reversed[i]));
  return length;
}

int put_limbs(Limbs value, DigitSink& sink) {
  char reversed[64];
  int length = 0;
  while (!value.is_zero()) reversed[length++] = static_cast<char>(value.divide_by_10());
  for (int i = length - 1; i >= 0; --i) sink.put(static_cast<unsigned>(reversed[i]));
  return length;
}

}  // namespace

ExactDigits exact_leading_digits(float x) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  const int biased_exponent = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int exponent = biased_exponent - 150;  // value = mantissa x 2^exponent
  if (biased_exponent == 0) {
    exponent = -149;  // subnormal
  } else {
    mantissa |= 0x800000;
  }

  ExactDigits result{};
  DigitSink sink(result);
  if (exponent >= 0) {
    // An integer: below 2^64 for the common sizes, limbs above.
    if (exponent <= 39) {
      result.point = put_integer(static_cast<std::uint64_t>(mantissa) << exponent, sink);
    } else {
      Limbs value;
      value.limb[exponent / 32] = mantissa << (exponent % 32);
      if (exponent % 32 != 0 && exponent / 32 + 1 < Limbs::size) {
        value.limb[exponent / 32 + 1] = mantissa >> (32 - exponent % 32);
      }
      result.point = put_limbs(value, sink);
    }
    sink.pad();
    return result;
  }

  const int fraction_bits = -exponent;  // 1 to 149
  const std::uint32_t integer_part = fraction_bits >= 32 ? 0 : mantissa >> fraction_bits;
  result.point = integer_part == 0 ? 0 : put_integer(integer_part, sink);
  bool leading = integer_part == 0;  // zeros after the point still to be skipped
  if (fraction_bits <= 60) {
    std::uint64_t fraction =
        fraction_bits >= 32 ? mantissa : mantissa & ((std::uint32_t{1} << fraction_bits) - 1);
    const std::uint64_t mask = (std::uint64_t{1} << fraction_bits) - 1;
    while (fraction != 0 && !sink.full()) {
      fraction *= 10;
      const auto digit = static_cast<unsigned>(fraction >> fraction_bits);
      fraction &= mask;
      if (leading && digit == 0) {
        --result.point;
        continue;
      }
      leading = false;
      sink.put(digit);
    }
  } else {
    Limbs fraction;
    fraction.limb[0] = mantissa;  // integer part is 0 here
    while (!fraction.is_zero() && !sink.full()) {
      const unsigned digit = fraction.times_10_above(fraction_bits);
      if (leading && digit == 0) {
        --result.point;
        continue;
      }
      leading = false;
      sink.put(digit);
    }
  }
  sink.pad();
  return result;
}

}  // namespace tkcell
