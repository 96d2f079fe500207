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

int64_t Utf16InputFile::largestSize() {
  const int64_t raw = file_.size();
  if (raw < 0) return -1;
  return raw < 2 ? 0 : (raw - 2) / 2 * 3;
}

int64_t Utf16InputFile::readAt(uint64_t offset, char* buffer, size_t n) {
  if (far_.empty()) {
    // Room for every far checkpoint of the file as it is now, so that
    // another thread may look at them while more are added.
    const int64_t raw = file_.size();
    far_.reserve(static_cast<size_t>(std::max<int64_t>(raw, 0) / kFarSpacing + 2));
    far_.push_back(here());
    farShown_.store(1, std::memory_order_release);
  }
  if (offset != produced_) {
    // Back, or ahead past a checkpoint: from the nearest one.
    const Checkpoint& nearest = nearestBefore(offset);
    if (offset < produced_ || nearest.produced > produced_) resumeFrom(nearest);
  }
  char skipped[4096];
  while (produced_ < offset) {
    const int64_t got = convert(skipped, static_cast<size_t>(
                                             std::min<uint64_t>(sizeof skipped, offset - produced_)));
    if (got <= 0) return got;
  }
  keepCheckpoint();
  return convert(buffer, n);
}

Utf16InputFile::Checkpoint Utf16InputFile::here() const {
  Checkpoint checkpoint{produced_, rawNext_ - (end_ - unit_), {}, 0};
  checkpoint.pendingSize = static_cast<uint8_t>(pendingSize_ - pendingNext_);
  std::memcpy(checkpoint.pending, pending_ + pendingNext_, checkpoint.pendingSize);
  return checkpoint;
}

void Utf16InputFile::resumeFrom(const Checkpoint& checkpoint) {
  // The units held start at this file offset; those already converted
  // are still there, up to end_.
  const uint64_t heldFrom = rawNext_ - end_;
  if (checkpoint.raw >= heldFrom && checkpoint.raw <= rawNext_) {
    unit_ = static_cast<size_t>(checkpoint.raw - heldFrom);
  } else {
    rawNext_ = checkpoint.raw;
    unit_ = end_ = 0;
  }
  produced_ = checkpoint.produced;
  std::memcpy(pending_, checkpoint.pending, checkpoint.pendingSize);
  pendingSize_ = checkpoint.pendingSize;
  pendingNext_ = 0;
  failed_ = false;
}

const Utf16InputFile::Checkpoint& Utf16InputFile::nearestBefore(uint64_t offset) const {
  // The far ones are in order, and the first is at the start.
  const auto after = std::upper_bound(
      far_.begin(), far_.end(), offset,
      [](uint64_t at, const Checkpoint& checkpoint) { return at < checkpoint.produced; });
  const Checkpoint* nearest = &*(after - 1);
  for (size_t i = 0; i < recentCount_; ++i) {
    const Checkpoint& recent = recent_[i];
    if (recent.produced <= offset && recent.produced > nearest->produced) nearest = &recent;
  }
  return *nearest;
}

void Utf16InputFile::keepCheckpoint() {
  const Checkpoint now = here();
  recent_[recentNext_] = now;
  recentNext_ = (recentNext_ + 1) % kRecentCheckpoints;
  recentCount_ = std::min(recentCount_ + 1, kRecentCheckpoints);
  // Only where the room taken at the start lasts: a file that grew since
  // has no far checkpoints past its old end.
  if (now.raw >= far_.back().raw + kFarSpacing && far_.size() < far_.capacity()) {
    far_.push_back(now);
    farShown_.store(far_.size(), std::memory_order_release);
  }
}

uint64_t Utf16InputFile::fileBytesBefore(uint64_t offset) const {
  const size_t shown = farShown_.load(std::memory_order_acquire);
  const uint64_t furthestProduced = furthestProduced_.load(std::memory_order_acquire);
  const uint64_t furthestRaw = furthestRaw_.load(std::memory_order_acquire);
  if (shown == 0) return 0;
  const Checkpoint* first = far_.data();
  const Checkpoint* after = std::upper_bound(
      first, first + shown, offset,
      [](uint64_t at, const Checkpoint& checkpoint) { return at < checkpoint.produced; });
  const Checkpoint& before = *(after - 1);
  // The next point known: the next far checkpoint, else the furthest
  // reading has gone.
  uint64_t nextProduced = furthestProduced, nextRaw = furthestRaw;
  if (after != first + shown) {
    nextProduced = after->produced;
    nextRaw = after->raw;
  }
  if (offset >= nextProduced || nextProduced <= before.produced) return std::max(nextRaw, before.raw);
  const double part = static_cast<double>(offset - before.produced) /
                      static_cast<double>(nextProduced - before.produced);
  return before.raw + static_cast<uint64_t>(part * static_cast<double>(nextRaw - before.raw));
}

uint32_t Utf16InputFile::unitAt(size_t i) const {
  return unitOf(reinterpret_cast<const unsigned char*>(raw_.get() + i), bigEndian_);
}

bool Utf16InputFile::fill(size_t count) {
  const size_t need = 2 * count;
  if (end_ - unit_ >= need) return true;
  if (raw_ == nullptr) raw_.reset(new char[kRawSize]);
  if (kRawSize - end_ < kRawSize - kKeptRaw) {
    // The last kKeptRaw bytes converted stay, for a reader that comes back.
    const size_t keep = std::min(unit_, kKeptRaw);
    const size_t from = unit_ - keep;
    std::memmove(raw_.get(), raw_.get() + from, end_ - from);
    end_ -= from;
    unit_ = keep;
  }
  while (end_ - unit_ < need) {
    const int64_t got = file_.readAt(rawNext_, raw_.get() + end_, kRawSize - end_);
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
    out = convertRun(buffer, out, n);
    if (out == n) break;
    if (end_ - unit_ >= kReadStepUnits && n - out >= kReadStepOut) continue;
    if (!convertCharacter(buffer, &out, n)) break;
  }
  if (failed_) return -1;
  produced_ += out;
  if (produced_ > furthestProduced_.load(std::memory_order_relaxed)) {
    furthestRaw_.store(rawNext_ - (end_ - unit_), std::memory_order_relaxed);
    furthestProduced_.store(produced_, std::memory_order_release);
  }
  return static_cast<int64_t>(out);
}

size_t Utf16InputFile::convertRun(char* buffer, size_t out, size_t n) {
  // The ASCII units before the next other one, eight at a time where the
  // processor has SSE2, then that one. Locals, not members, so that the
  // stores of bytes need not reload them.
  const auto* raw = reinterpret_cast<const unsigned char*>(raw_.get());
  size_t at = unit_;
  const size_t rawEnd = end_;
  const bool bigEndian = bigEndian_;
  auto unit = [&](size_t i) { return unitOf(raw + i, bigEndian); };
  while (rawEnd - at >= kReadStepUnits && n - out >= kReadStepOut) {
#if defined(__SSE2__)
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + at));
    if (bigEndian) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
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
  return out;
}

bool Utf16InputFile::convertCharacter(char* buffer, size_t* out, size_t n) {
  if (!fill(1)) return false;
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
      return false;
    }
  }
  unit_ += 2 * units;
  char bytes[4];
  const size_t size = encodeUtf8(code, bytes);
  const size_t fits = std::min(size, n - *out);
  std::memcpy(buffer + *out, bytes, fits);
  *out += fits;
  if (fits < size) {
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
    pendingNext_ = fits;
  }
  return true;
}

}  // namespace qarvel
