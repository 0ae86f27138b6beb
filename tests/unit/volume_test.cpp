// Cell volumes compared bit for bit with hand-derived single-precision values.
#include "cell/volume.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace tkcell {
namespace {

std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

TEST(VolumeCalculation, MatchesTheSinglePrecisionEvaluation) {
  constexpr std::uint32_t negative_default_nan = 0xFFC00000u;
  const struct {
    std::array<float, 6> cell;
    std::uint32_t volume_bits;
  } cases[] = {
      // 1 - 2.0e-14 under the root rounds to 1 in single precision.
      {{10, 10, 10, 90, 90, 90}, bits(1000.0f)},
      {{10, 10, 10, 60, 60, 60}, bits(707.1068115234375f)},
      {{10, 10, 10, 90, 90, 120}, bits(866.0253295898438f)},
      {{50, 60, 70, 90, 100, 90}, bits(206809.625f)},
      {{10, 10, 10, 0, 0, 0}, bits(0.0f)},  // radicand exactly 0
      // A flat cell: cosines of -0.50000012 push the radicand below zero.
      {{10, 10, 10, 120, 120, 120}, negative_default_nan},
      {{10, 10, 10, 180, 180, 180}, negative_default_nan},
      {{0, 10, 10, 90, 90, 90}, bits(0.0f)},
      {{10, 0, 10, 80, 70, 100}, bits(0.0f)},
  };
  for (const auto& c : cases) {
    float volume = 123.0f;
    volume_calculation(c.cell, volume);
    EXPECT_EQ(bits(volume), c.volume_bits) << c.cell[0] << " " << c.cell[3] << " " << c.cell[4]
                                           << " " << c.cell[5] << " gave " << volume;
  }
}

}  // namespace
}  // namespace tkcell
