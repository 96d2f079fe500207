#include "platform/text_input.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qarvel {
namespace {

constexpr char kEndOfData = 0x1A;

const char* find(const char* p, size_t n, char c) {
  if (n == 0) return nullptr;  // p may be null then
  return static_cast<const char*>(std::memchr(p, c, n));
}

// The first byte of [p, p + n) that is `a`, `b` or `c`, or null: one pass
// where three memchr calls would make three, 16 bytes at a time where the
// processor has SSE2. Bytes up to `readable` (at least p + n) lie in the
// caller's buffer and may be read, though only the first n count.
const char* findAny(const char* p, size_t n, char a, char b, char c,
                    const char* readable) {
  const char* end = p + n;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
  for (; p < end && readable - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                               _mm_cmpeq_epi8(v, vc));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (end - p < 16) mask &= (1u << (end - p)) - 1;  // bytes past n
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#else
  (void)readable;
#endif
  for (; p < end; ++p) {
    if (*p == a || *p == b || *p == c) return p;
  }
  return nullptr;
}

}  // namespace

bool TextInput::advance() {
  window_offset_ += static_cast<int64_t>(size_);
  next_ = 0;
  size_ = 0;
  if (last_window_) return true;
  const std::string_view held = file_.held(static_cast<uint64_t>(window_offset_));
  if (!held.empty()) {
    window_ = held.data();
    size_ = held.size();
  } else {
    int64_t got = file_.readAt(static_cast<uint64_t>(window_offset_), buffer_, kWindowSize);
    if (got < 0) return false;
    window_ = buffer_;
    size_ = static_cast<size_t>(got);
    if (size_ < kWindowSize) last_window_ = true;
  }
  readable_ = window_ == buffer_ ? buffer_ + kWindowSize : window_ + size_;
  if (const char* stop = find(window_, size_, kEndOfData)) {
    size_ = static_cast<size_t>(stop - window_);
    last_window_ = true;
  }
  return true;
}

int TextInput::readLine(char* buffer, int size, int* firstNul) {
  const size_t limit = static_cast<size_t>(size - 1);
  size_t stored = 0;
  int nul = -1;
  while (stored < limit) {
    if (next_ == size_) {
      if (!advance()) return -1;
      if (size_ == 0) break;
    }
    const char* p = window_ + next_;
    size_t span = std::min(size_ - next_, limit - stored);
    // The line end, a CR to drop or the first NUL to note, whichever comes
    // first (after the first NUL, further ones are text like any other).
    const char* stop = findAny(p, span, '\n', '\r', nul < 0 ? '\0' : '\n', readable_);
    size_t before = stop != nullptr ? static_cast<size_t>(stop - p) : span;
    std::memcpy(buffer + stored, p, before);
    stored += before;
    next_ += before;
    if (stop == nullptr) continue;
    ++next_;
    if (*stop == '\r') {
      // Dropped; a CR LF pair, the usual line end, is taken at once (the
      // stop lies within `span`, so the LF still has room).
      if (next_ < size_ && window_[next_] == '\n') {
        buffer[stored++] = '\n';
        ++next_;
        break;
      }
      continue;
    }
    buffer[stored++] = *stop;
    if (*stop == '\n') break;
    if (nul < 0) nul = static_cast<int>(stored - 1);
  }
  buffer[stored] = '\0';
  if (firstNul != nullptr) *firstNul = nul;
  return static_cast<int>(stored);
}

FileCopy::~FileCopy() { freeBuffer(copy_, allocated_); }

void FileCopy::take() {
  if (copy_ != nullptr) return;
  int64_t size = file_.size();
  if (size <= 0 || static_cast<uint64_t>(size) > SIZE_MAX) return;
  char* copy = allocateBuffer(static_cast<size_t>(size));
  if (copy == nullptr) return;  // every read goes to the file instead
  int64_t got = file_.readAt(0, copy, static_cast<size_t>(size));
  if (got < 0) {
    freeBuffer(copy, static_cast<size_t>(size));
    return;
  }
  copy_ = copy;
  allocated_ = static_cast<size_t>(size);
  copy_size_ = static_cast<size_t>(got);
  // A file cut short while it was read may have handed out zeros for the
  // part that went: only what is still in the file counts.
  int64_t after = file_.size();
  if (after < 0) after = 0;
  if (static_cast<uint64_t>(after) < copy_size_) copy_size_ = static_cast<size_t>(after);
}

int64_t FileCopy::readAt(uint64_t offset, char* buffer, size_t n) {
  size_t held = 0;
  if (offset < copy_size_) {
    held = std::min(n, copy_size_ - static_cast<size_t>(offset));
    std::memcpy(buffer, copy_ + offset, held);
    if (held == n) return static_cast<int64_t>(n);
  }
  // The bytes beyond the copy, if the file has them.
  int64_t got = file_.readAt(offset + held, buffer + held, n - held);
  if (got < 0) return -1;
  return static_cast<int64_t>(held) + got;
}

bool FileCopy::readTextAt(int64_t offset, int length, char* scratch,
                          std::string_view* text) {
  if (offset < 0 || length < 0) return false;
  const size_t want = static_cast<size_t>(length);
  const uint64_t start = static_cast<uint64_t>(offset);
  // Usual case: the copy holds the bytes, and they hold no CR, LF or
  // end-of-data byte.
  if (start < copy_size_ && want <= copy_size_ - start) {
    const char* raw = copy_ + start;
    if (findAny(raw, want, '\r', '\n', kEndOfData, copy_ + allocated_) == nullptr) {
      *text = std::string_view(raw, want);
      return true;
    }
  }
  // Otherwise byte by byte, a piece at a time, into `scratch`.
  char piece[256];
  size_t stored = 0;
  uint64_t position = start;
  while (stored < want) {
    int64_t got = readAt(position, piece, std::min(sizeof piece, want - stored));
    if (got <= 0) return false;  // a read error, or the data end too soon
    for (int64_t i = 0; i < got && stored < want; ++i) {
      char c = piece[i];
      if (c == '\n' || c == kEndOfData) return false;
      if (c != '\r') scratch[stored++] = c;
    }
    position += static_cast<uint64_t>(got);
  }
  *text = std::string_view(scratch, want);
  return true;
}

}  // namespace qarvel
