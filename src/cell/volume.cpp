// V = a b c sqrt(1 - cos^2 alpha - cos^2 beta - cos^2 gamma
//                  + 2 cos alpha cos beta cos gamma)
// Intermediates are double precision; the cosines, the square root and the
// volume are rounded to single precision as soon as they are formed. The
// degree-to-radian factors are the single-precision pi and 1/180, so a right
// angle gives a cosine of -8.174726e-8, not 0: published volumes depend on it.
#include "cell/volume.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tkcell {

namespace {

constexpr float single_pi = 3.14159274f;              // nearest single to pi
constexpr float single_one_over_180 = 0.0055555557f;  // nearest single to 1/180
constexpr double one = 1.0;
// What the processor's square root gives for a negative operand.
constexpr std::uint32_t default_nan_bits = 0xFFC00000u;

float single_cosine(float degrees) {
  const double radians = (static_cast<double>(single_pi) * static_cast<double>(degrees)) *
                         static_cast<double>(single_one_over_180);
  return static_cast<float>(std::cos(radians));
}

}  // namespace

void volume_calculation(const std::array<float, 6>& cell, float& volume) {
  const double ca = single_cosine(cell[3]);
  const double cb = single_cosine(cell[4]);
  const double cg = single_cosine(cell[5]);

  const double triple = ((ca + ca) * cb) * cg;
  double radicand = triple + one;
  radicand = radicand - ca * ca;
  radicand = radicand - cb * cb;
  radicand = radicand - cg * cg;

  const float root = radicand < 0.0 ? std::bit_cast<float>(default_nan_bits)
                                    : static_cast<float>(std::sqrt(radicand));
  volume =
      static_cast<float>(((static_cast<double>(cell[0]) * root) * static_cast<double>(cell[1])) *
                         static_cast<double>(cell[2]));
}

}  // namespace tkcell
