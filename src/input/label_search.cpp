// Sixteen bytes at a time with SSE2 (every x86-64 has it), 32 per step; a
// plain loop elsewhere and for the last bytes.
#include "input/label_search.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tkcell {

const char* find_label_initial(const char* from, const char* to) noexcept {
#if defined(__SSE2__)
  const __m128i u = _mm_set1_epi8('u');
  const __m128i m = _mm_set1_epi8('m');
  while (to - from >= 32) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i hits_low = _mm_or_si128(_mm_cmpeq_epi8(low, u), _mm_cmpeq_epi8(low, m));
    const __m128i hits_high = _mm_or_si128(_mm_cmpeq_epi8(high, u), _mm_cmpeq_epi8(high, m));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits_low)) |
                          (static_cast<unsigned>(_mm_movemask_epi8(hits_high)) << 16);
    if (mask != 0) return from + __builtin_ctz(mask);
    from += 32;
  }
#endif
  for (; from < to; ++from) {
    if (*from == 'u' || *from == 'm') return from;
  }
  return to;
}

}  // namespace tkcell
