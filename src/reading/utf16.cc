#include "reading/utf16.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/unicode.h"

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

// The bytes a character of the copy takes, from its first: its sequence's
// length, or 1 for a byte that starts none (the copy holds none; were it
// to, each such byte would go on alone).
inline size_t sequenceLength(unsigned char lead) {
  const size_t length = utf8SequenceLength(lead);
  return length == 0 ? 1 : length;
}

// The fast loops below check their room once a step. A step of reading
// UTF-16 looks at sixteen bytes (eight units) at once, then takes one
// character of up to two units, and writes the eight bytes at once, then
// that character's up to four: it needs this many bytes of each.
constexpr size_t kReadStepUnits = 16 + 4;
constexpr size_t kReadStepOut = 8 + 4;
// A step of writing UTF-16 looks at sixteen bytes at once, then takes one
// character of up to four bytes, and writes the sixteen units at once (32
// bytes), then that character's up to two units (4 bytes); with room to
// spare.
constexpr size_t kWriteStepIn = 16 + 4;
constexpr size_t kWriteStepOut = 32 + 4 + 4;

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
    // The usual case, while a step cannot run out of bytes or room: the
    // ASCII bytes before the next other one, sixteen at a time where the
    // processor has SSE2, then that character. A local end of the buffer,
    // not the member, so that the stores of bytes need not reload it.
    {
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
    }
    if (i == n) break;
    if (n - i >= kWriteStepIn && sizeof buffer_ - used_ >= kWriteStepOut) continue;
    const size_t length = sequenceLength(p[i]);
    if (n - i < length) {
      std::memcpy(partial_, p + i, n - i);
      partialSize_ = n - i;
      break;
    }
    const uint32_t code = decodeUtf8(p + i, length);
    i += length;
    if (!putCode(code)) return false;
  }
  return flush();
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
