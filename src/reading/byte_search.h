// Looking for bytes in text, 16 at a time where the processor has SSE2.
#ifndef QARVEL_READING_BYTE_SEARCH_H_
#define QARVEL_READING_BYTE_SEARCH_H_

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qarvel {

// Bytes looked at together where the processor has SSE2.
constexpr ptrdiff_t kSearchBlock = 16;

// The first byte of [p, p + n) that is one of `stops`, or null: one pass
// where a memchr call for each would make several, and inline, where a
// call would cost more than the few bytes of a short field. Bytes up to
// `readable` (at least p + n) lie in the caller's buffer and may be read,
// though only the first n count.
template <class... Stops>
inline __attribute__((always_inline)) const char* findAny(const char* p, size_t n,
                                                          const char* readable, Stops... stops) {
  const char* end = p + n;
#if defined(__SSE2__)
  for (; p < end && readable - p >= kSearchBlock; p += kSearchBlock) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = (... | _mm_cmpeq_epi8(v, _mm_set1_epi8(stops)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (end - p < kSearchBlock) mask &= (1u << (end - p)) - 1;  // bytes past n
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#else
  (void)readable;
#endif
  for (; p < end; ++p) {
    if (((*p == stops) || ...)) return p;
  }
  return nullptr;
}

}  // namespace qarvel

#endif  // QARVEL_READING_BYTE_SEARCH_H_
