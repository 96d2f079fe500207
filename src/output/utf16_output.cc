#include "output/utf16_output.h"

#include <cstring>

#include "chars/unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qarvel {
namespace {

// The bytes a character of the copy takes, from its first: its sequence's
// length, or 1 for a byte that starts none (the copy holds none; were it
// to, each such byte would go on alone).
inline size_t sequenceLength(unsigned char lead) {
  const size_t length = utf8SequenceLength(lead);
  return length == 0 ? 1 : length;
}

// The fast loop below checks its room once a step. A step looks at
// sixteen bytes at once, then takes one character of up to four bytes,
// and writes the sixteen units at once (32 bytes), then that character's
// up to two units (4 bytes); with room to spare.
constexpr size_t kWriteStepIn = 16 + 4;
constexpr size_t kWriteStepOut = 32 + 4 + 4;

}  // namespace

bool Utf16Output::write(const char* data, size_t n) {
  if (!markWritten_) {
    markWritten_ = true;
    if (!put(0xFEFF)) return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  // The rest of a character that the last write cut.
  while (partialSize_ > 0 && i < n) {
    partial_[partialSize_++] = p[i++];
    const size_t length = sequenceLength(partial_[0]);
    if (partialSize_ == length) {
      partialSize_ = 0;
      if (!putCode(decodeUtf8(partial_, length))) return false;
    }
  }
  while (i < n) {
    i = writeRun(p, i, n);
    if (i == n) break;
    if (n - i >= kWriteStepIn && sizeof buffer_ - used_ >= kWriteStepOut) continue;
    if (!writeCharacter(p, &i, n)) return false;
  }
  return flush();
}

size_t Utf16Output::writeRun(const unsigned char* p, size_t i, size_t n) {
  // The ASCII bytes before the next other one, sixteen at a time where the
  // processor has SSE2, then that character. A local end of the buffer,
  // not the member, so that the stores of bytes need not reload it.
  char* o = buffer_ + used_;
  char* const end = buffer_ + sizeof buffer_;
  const int high = bigEndian_ ? 0 : 1;
  auto putLocal = [&](uint32_t unit) {
    o[high] = static_cast<char>(unit >> 8);
    o[1 - high] = static_cast<char>(unit & 0xFF);
    o += 2;
  };
  while (n - i >= kWriteStepIn && end - o >= static_cast<ptrdiff_t>(kWriteStepOut)) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned other = static_cast<unsigned>(_mm_movemask_epi8(v));
    __m128i low = _mm_unpacklo_epi8(v, _mm_setzero_si128());
    __m128i high16 = _mm_unpackhi_epi8(v, _mm_setzero_si128());
    if (bigEndian_) {
      low = _mm_or_si128(_mm_slli_epi16(low, 8), _mm_srli_epi16(low, 8));
      high16 = _mm_or_si128(_mm_slli_epi16(high16, 8), _mm_srli_epi16(high16, 8));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), high16);
    if (other == 0) {
      i += 16;
      o += 32;
      continue;
    }
    const unsigned ascii = static_cast<unsigned>(__builtin_ctz(other));
    i += ascii;
    o += 2 * ascii;
#endif
    const size_t length = sequenceLength(p[i]);
    const uint32_t code = decodeUtf8(p + i, length);
    i += length;
    if (code >= kFirstSupplementary) {
      putLocal(highSurrogateOf(code));
      putLocal(lowSurrogateOf(code));
    } else {
      putLocal(code);
    }
  }
  used_ = static_cast<size_t>(o - buffer_);
  return i;
}

bool Utf16Output::writeCharacter(const unsigned char* p, size_t* i, size_t n) {
  const size_t length = sequenceLength(p[*i]);
  if (n - *i < length) {
    std::memcpy(partial_, p + *i, n - *i);
    partialSize_ = n - *i;
    *i = n;
    return true;
  }
  const uint32_t code = decodeUtf8(p + *i, length);
  *i += length;
  return putCode(code);
}

bool Utf16Output::putCode(uint32_t code) {
  if (code < kFirstSupplementary) return put(code);
  return put(highSurrogateOf(code)) && put(lowSurrogateOf(code));
}

bool Utf16Output::put(uint32_t unit) {
  if (sizeof buffer_ - used_ < 2 && !flush()) return false;
  putUnit(unit);
  return true;
}

bool Utf16Output::flush() {
  if (used_ == 0) return true;
  const bool ok = out_.write(buffer_, used_);
  used_ = 0;
  return ok;
}

}  // namespace qarvel
