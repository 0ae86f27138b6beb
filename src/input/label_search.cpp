// Sixteen bytes at a time with SSE2 (every x86-64 has it), 64 per step with
// AVX2 where the processor has it; a plain loop elsewhere and for the last
// bytes.
#include "input/label_search.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The vector code needs the target attribute and the __builtin functions as well as the processor,
// hence the test for both macros.
#define TKCELL_X86_SEARCH 1
#endif

namespace tkcell {

namespace {

const char* find_plain(const char* from, const char* to) noexcept {
  for (; from < to; ++from) {
    if (*from == 'u' || *from == 'm') return from;
  }
  return to;
}

#ifdef TKCELL_X86_SEARCH

const char* find_sse2(const char* from, const char* to) noexcept {
  const __m128i u = _mm_set1_epi8('u');
  const __m128i m = _mm_set1_epi8('m');
  // Only whole 32-byte steps are loaded, so no load reaches past `to`; the last 31 bytes or fewer
  // go to the plain loop.
  while (to - from >= 32) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i hits_low = _mm_or_si128(_mm_cmpeq_epi8(low, u), _mm_cmpeq_epi8(low, m));
    const __m128i hits_high = _mm_or_si128(_mm_cmpeq_epi8(high, u), _mm_cmpeq_epi8(high, m));
    // Bit i of the mask stands for byte from + i, so the lowest set bit is the first hit. An 'm'
    // at byte 18 is byte 2 of the high half: bit 2 shifted by 16 gives bit 18. The zero test must
    // come first, as __builtin_ctz is undefined for 0.
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits_low)) |
                          (static_cast<unsigned>(_mm_movemask_epi8(hits_high)) << 16);
    if (mask != 0) return from + __builtin_ctz(mask);
    from += 32;
  }
  return find_plain(from, to);
}

// The attribute allows AVX2 instructions in this function alone, so the rest of the program still
// runs on processors without them. Call it only after the processor check.
__attribute__((target("avx2"))) const char* find_avx2(const char* from, const char* to) noexcept {
  const __m256i u = _mm256_set1_epi8('u');
  const __m256i m = _mm256_set1_epi8('m');
  while (to - from >= 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    const __m256i hits_low = _mm256_or_si256(_mm256_cmpeq_epi8(low, u), _mm256_cmpeq_epi8(low, m));
    const __m256i hits_high =
        _mm256_or_si256(_mm256_cmpeq_epi8(high, u), _mm256_cmpeq_epi8(high, m));
    // The casts to unsigned come before the widening: a hit in byte 31 makes the int negative, and
    // its sign would otherwise spread into the upper 32 bits.
    const unsigned long long mask =
        static_cast<unsigned>(_mm256_movemask_epi8(hits_low)) |
        (static_cast<unsigned long long>(static_cast<unsigned>(_mm256_movemask_epi8(hits_high)))
         << 32);
    if (mask != 0) return from + __builtin_ctzll(mask);
    from += 64;
  }
  // Up to 63 bytes remain; the SSE2 search takes at most one more step before its own plain loop.
  return find_sse2(from, to);
}

#endif

}  // namespace

const char* find_label_initial(const char* from, const char* to) noexcept {
#ifdef TKCELL_X86_SEARCH
  // The choice is made at run time on each call, and each path returns the same position.
  if (__builtin_cpu_supports("avx2")) return find_avx2(from, to);
  return find_sse2(from, to);
#else
  return find_plain(from, to);
#endif
}

}  // namespace tkcell
