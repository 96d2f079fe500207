#include "reading/utf16.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "chars/unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qarvel {
namespace {

// The code unit at `p`, in the given byte order.
inline uint32_t unitOf(const unsigned char* p, bool bigEndian) {
  uint16_t unit;
  std::memcpy(&unit, p, 2);
  if ((std::endian::native == std::endian::big) != bigEndian) unit = __builtin_bswap16(unit);
  return unit;
}


// The fast loop below checks its room once a step. A step looks at
// sixteen bytes (eight units) at once, then takes one character of up to
// two units, and writes the eight bytes at once, then that character's up
// to four: it needs this many bytes of each.
constexpr size_t kReadStepUnits = 16 + 4;
constexpr size_t kReadStepOut = 8 + 4;

}  // namespace

Encoding encodingOf(RawInputFile& file) {
  unsigned char mark[2];
  if (file.readAt(0, reinterpret_cast<char*>(mark), 2) != 2) return Encoding::BYTES;
  if (mark[0] == 0xFF && mark[1] == 0xFE) return Encoding::UTF16LE;
  if (mark[0] == 0xFE && mark[1] == 0xFF) return Encoding::UTF16BE;
  return Encoding::BYTES;
}

int64_t Utf16InputFile::size() {
  const int64_t raw = file_.size();
  if (raw < 0) return -1;
  return raw < 2 ? 0 : (raw - 2) / 2 * 3;
}

int64_t Utf16InputFile::readAt(uint64_t offset, char* buffer, size_t n) {
  if (offset < produced_) {
    // Over again from the start.
    rawNext_ = 2;
    produced_ = 0;
    unit_ = end_ = 0;
    pendingSize_ = pendingNext_ = 0;
    failed_ = false;
  }
  char skipped[4096];
  while (produced_ < offset) {
    const int64_t got = convert(skipped, static_cast<size_t>(
                                             std::min<uint64_t>(sizeof skipped, offset - produced_)));
    if (got <= 0) return got;
  }
  return convert(buffer, n);
}

uint32_t Utf16InputFile::unitAt(size_t i) const {
  return unitOf(reinterpret_cast<const unsigned char*>(raw_ + i), bigEndian_);
}

bool Utf16InputFile::fill(size_t count) {
  const size_t need = 2 * count;
  if (end_ - unit_ >= need) return true;
  std::memmove(raw_, raw_ + unit_, end_ - unit_);
  end_ -= unit_;
  unit_ = 0;
  while (end_ < need) {
    const int64_t got = file_.readAt(rawNext_, raw_ + end_, sizeof raw_ - end_);
    if (got < 0) {
      failed_ = true;
      return false;
    }
    if (got == 0) return false;  // the end; an odd last byte is no unit
    rawNext_ += static_cast<uint64_t>(got);
    end_ += static_cast<size_t>(got);
  }
  return true;
}

int64_t Utf16InputFile::convert(char* buffer, size_t n) {
  size_t out = 0;
  while (pendingNext_ < pendingSize_ && out < n) buffer[out++] = pending_[pendingNext_++];
  while (out < n) {
    // The usual case, while a step cannot run out of units or room: the
    // ASCII units before the next other one, eight at a time where the
    // processor has SSE2, then that one. Locals, not members, so that the
    // stores of bytes need not reload them.
    {
      const auto* raw = reinterpret_cast<const unsigned char*>(raw_);
      size_t at = unit_;
      const size_t rawEnd = end_;
      const bool bigEndian = bigEndian_;
      auto unit = [&](size_t i) { return unitOf(raw + i, bigEndian); };
      while (rawEnd - at >= kReadStepUnits && n - out >= kReadStepOut) {
#if defined(__SSE2__)
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + at));
        if (bigEndian_) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
        const unsigned other =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128()))) &
            0xFFFF;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(buffer + out), _mm_packus_epi16(v, v));
        if (other == 0) {
          at += 16;
          out += 8;
          continue;
        }
        const unsigned ascii = static_cast<unsigned>(__builtin_ctz(other)) / 2;
        at += 2 * ascii;
        out += ascii;
#endif
        uint32_t code = unit(at);
        at += 2;
        if (isHighSurrogate(code)) {
          const uint32_t low = unit(at);
          if (isLowSurrogate(low)) {
            code = fromSurrogates(code, low);
            at += 2;
          }
        }
        out += encodeUtf8(code, buffer + out);
      }
      unit_ = at;
    }
    if (out == n) break;
    if (end_ - unit_ >= kReadStepUnits && n - out >= kReadStepOut) continue;
    if (!fill(1)) break;
    uint32_t code = unitAt(unit_);
    size_t units = 1;
    if (isHighSurrogate(code)) {
      if (fill(2)) {
        const uint32_t low = unitAt(unit_ + 2);
        if (isLowSurrogate(low)) {
          code = fromSurrogates(code, low);
          units = 2;
        }
      } else if (failed_) {
        break;
      }
    }
    unit_ += 2 * units;
    char bytes[4];
    const size_t size = encodeUtf8(code, bytes);
    const size_t fits = std::min(size, n - out);
    std::memcpy(buffer + out, bytes, fits);
    out += fits;
    if (fits < size) {
      std::memcpy(pending_, bytes, size);
      pendingSize_ = size;
      pendingNext_ = fits;
    }
  }
  if (failed_) return -1;
  produced_ += out;
  return static_cast<int64_t>(out);
}

}  // namespace qarvel
