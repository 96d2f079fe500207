#include "reading/text_input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "reading/byte_search.h"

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

}  // namespace

size_t countLineEnds(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  size_t count = 0;
#if defined(__SSE2__)
  // Each byte lane counts down by one at an LF, for at most 255 blocks;
  // then the lanes are summed.
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int block = 0; block < 255 && end - p >= 16; ++block, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lf));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

bool TextInput::advance() {
  windowOffset_ += static_cast<int64_t>(size_);
  next_ = 0;
  size_ = 0;
  if (lastWindow_) return true;
  const std::string_view held = file_.held(static_cast<uint64_t>(windowOffset_));
  if (!held.empty()) {
    // The bytes held reach the end of the file: where the data end in
    // them is looked for once, also when reading comes back to them.
    window_ = held.data();
    readable_ = window_ + held.size();
    lastWindow_ = true;
    if (heldFrom_ < 0 || windowOffset_ < heldFrom_) {
      const size_t unseen = heldFrom_ < 0 ? held.size()
                                          : static_cast<size_t>(heldFrom_ - windowOffset_);
      if (const char* stop = find(window_, unseen, kEndOfData)) {
        heldEnd_ = windowOffset_ + (stop - window_);
      } else if (heldFrom_ < 0) {
        heldEnd_ = windowOffset_ + static_cast<int64_t>(held.size());
      }
      heldFrom_ = windowOffset_;
    }
    size_ = heldEnd_ > windowOffset_ ? static_cast<size_t>(heldEnd_ - windowOffset_) : 0;
    return true;
  }
  int64_t got = file_.readAt(static_cast<uint64_t>(windowOffset_), buffer_, kWindowSize);
  if (got < 0) return false;
  ++fills_;
  window_ = buffer_;
  size_ = static_cast<size_t>(got);
  if (size_ < kWindowSize) lastWindow_ = true;
  readable_ = buffer_ + kWindowSize;
  if (const char* stop = find(window_, size_, kEndOfData)) {
    size_ = static_cast<size_t>(stop - window_);
    lastWindow_ = true;
  }
  return true;
}

void TextInput::seek(uint64_t offset) {
  windowOffset_ = static_cast<int64_t>(offset);
  size_ = 0;
  next_ = 0;
  lastWindow_ = false;
}

bool TextInput::restore(const Mark& mark) {
  if (mark.window != buffer_ || mark.fills == fills_) {
    window_ = mark.window;
    windowOffset_ = mark.windowOffset;
    size_ = mark.size;
    next_ = mark.next;
    readable_ = mark.readable;
    lastWindow_ = mark.lastWindow;
    return true;
  }
  seek(static_cast<uint64_t>(mark.windowOffset));
  if (!advance()) return false;
  next_ = mark.next < size_ ? mark.next : size_;
  return true;
}

LineBuffer::~LineBuffer() { std::free(data_); }

void LineBuffer::swap(LineBuffer& other) {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(firstNul_, other.firstNul_);
  std::swap(quoted_, other.quoted_);
  std::swap(spansLines_, other.spansLines_);
  fieldEnds_.swap(other.fieldEnds_);
}

void LineBuffer::release() {
  LineBuffer empty;
  swap(empty);
}

bool LineBuffer::reserve(size_t size) {
  if (size < capacity_) return true;
  if (size >= SIZE_MAX / 2) return false;
  size_t capacity = capacity_ < 1024 ? 1024 : capacity_;
  while (capacity <= size) capacity *= 2;
  char* bigger = static_cast<char*>(std::realloc(data_, capacity));
  if (bigger == nullptr) return false;
  data_ = bigger;
  capacity_ = capacity;
  return true;
}

size_t LineBuffer::cutToText() {
  size_t length = size_;
  if (firstNul_ < size_) {
    length = firstNul_;
  } else if (length > 0 && data_[length - 1] == '\n') {
    // The reading rules leave no CR, and an LF only at the end, but for
    // those of a record that spans lines.
    --length;
  }
  if (data_ != nullptr) data_[length] = '\0';
  size_ = length;
  firstNul_ = SIZE_MAX;
  return length;
}

bool TextInput::crEndsLinesBefore(uint64_t end) {
  char bytes[4096];
  bool crBefore = false;  // the byte before this stretch was a CR
  bool loneCr = false;
  for (uint64_t at = 0; at < end;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof bytes, end - at));
    const int64_t got = file_.readAt(at, bytes, want);
    if (got <= 0) return false;
    for (int64_t i = 0; i < got; ++i) {
      if (bytes[i] == '\n') return false;
      if (crBefore && bytes[i] != '\r') loneCr = true;
      crBefore = bytes[i] == '\r';
    }
    at += static_cast<uint64_t>(got);
  }
  return loneCr;
}

LineRead TextInput::readLine(LineBuffer& line) {
  line.size_ = 0;
  line.firstNul_ = SIZE_MAX;
  line.quoted_ = false;
  line.spansLines_ = false;
  line.fieldEnds_.clear();
  return readOnto(line);
}

LineRead TextInput::readOnto(LineBuffer& line) {
  const size_t start = line.size_;
  if (!line.reserve(start)) return LineRead::NO_MEMORY;
  for (;;) {
    if (next_ == size_) {
      if (!advance()) return LineRead::READ_FAILED;
      if (size_ == 0) break;
    }
    const char* p = window_ + next_;
    const size_t span = size_ - next_;
    // The line end, a CR to drop or the first NUL to note, whichever comes
    // first (after the first NUL, further ones are text like any other).
    const char noted = line.firstNul_ == SIZE_MAX ? '\0' : '\n';
    const char* stop = findAny(p, span, readable_, '\n', '\r', noted);
    const size_t before = stop != nullptr ? static_cast<size_t>(stop - p) : span;
    // Room for these bytes, the one that stopped them and the NUL.
    if (!line.reserve(line.size_ + before + 1)) return LineRead::NO_MEMORY;
    std::memcpy(line.data_ + line.size_, p, before);
    line.size_ += before;
    next_ += before;
    if (stop == nullptr) continue;
    ++next_;
    if (*stop == '\r') {
      // Dropped; a CR LF pair, the usual line end, is taken at once.
      if (next_ < size_ && window_[next_] == '\n') {
        line.data_[line.size_++] = '\n';
        ++next_;
        break;
      }
      continue;
    }
    line.data_[line.size_++] = *stop;
    if (*stop == '\n') break;
    line.firstNul_ = line.size_ - 1;
  }
  line.data_[line.size_] = '\0';
  return line.size_ > start ? LineRead::LINE : LineRead::END_OF_DATA;
}

LineRead TextInput::quoteClosesAhead(bool* closes) {
  *closes = false;
  const Mark back = mark();
  LineRead read;
  for (;;) {
    read = readLine(ahead_);
    if (read != LineRead::LINE) break;
    const char* data = ahead_.data();
    const bool atDataEnd = data[ahead_.size() - 1] != '\n';
    const char* at;
    const QuoteEnd found =
        scanQuoted(data, data + ahead_.size(), dialect_.separator, atDataEnd, &at,
                   ahead_.readable());
    if (found != QuoteEnd::OPEN || atDataEnd) {
      *closes = found == QuoteEnd::CLOSED;
      break;
    }
  }
  if (read == LineRead::END_OF_DATA) read = LineRead::LINE;
  if (!restore(back)) return LineRead::READ_FAILED;
  return read;
}

LineRead TextInput::readRecord(LineBuffer& record) {
  const LineRead read = readRecordBytes(record);
  if (read == LineRead::LINE && record.firstNul_ < record.size_ && dialect_.quoting &&
      !noteTextFields(record)) {
    return LineRead::NO_MEMORY;
  }
  return read;
}

bool TextInput::noteTextFields(LineBuffer& record) const {
  record.fieldEnds_.clear();
  record.quoted_ = false;
  const std::string_view text(record.data_, record.firstNul_);
  // As readRecordBytes: a tab-separated text without a quote is taken whole.
  if (dialect_.separator == '\t' && text.find('"') == std::string_view::npos) return true;
  bool noted = true;
  splitFields(text, dialect_, INT32_MAX, [&](int32_t, const Field& field) {
    FieldEnd* end = record.fieldEnds_.append();
    if (end == nullptr) return noted = false;
    *end = {static_cast<size_t>(field.raw.data() + field.raw.size() - record.data_),
            field.quoted};
    record.quoted_ = record.quoted_ || field.quoted;
    return true;
  });
  return noted;
}

LineRead TextInput::readRecordBytes(LineBuffer& record) {
  const LineRead read = readLine(record);
  if (read != LineRead::LINE || !dialect_.quoting) return read;
  const char separator = dialect_.separator;
  // A tab-separated line without a quote is taken whole: nothing to note.
  if (separator == '\t' && find(record.data_, record.size_, '"') == nullptr) return read;
  // Each field in turn, from its first byte (after a record's mark), its
  // end noted. Only the last line read holds fields yet to be looked at:
  // lines are added only while a quoted field runs on.
  size_t p = std::string_view(record.data_, record.size_).starts_with(kByteOrderMark)
                 ? kByteOrderMark.size()
                 : 0;
  for (;;) {
    const bool atDataEnd = record.data_[record.size_ - 1] != '\n';
    const size_t lineEnd = atDataEnd ? record.size_ : record.size_ - 1;
    FieldEnd* noted = record.fieldEnds_.append();
    if (noted == nullptr) return LineRead::NO_MEMORY;
    if (p < lineEnd && record.data_[p] == '"') {
      const char* at;
      QuoteEnd found = scanQuoted(record.data_ + p + 1, record.data_ + record.size_, separator,
                                  atDataEnd, &at, record.readable());
      bool closes = false;
      if (found == QuoteEnd::OPEN && !atDataEnd) {
        if (LineRead ahead = quoteClosesAhead(&closes); ahead != LineRead::LINE) return ahead;
      }
      // The quote closes further on: the lines up to it are the record's.
      while (closes && found == QuoteEnd::OPEN) {
        const size_t resume = record.size_;
        const LineRead more = readOnto(record);
        if (more == LineRead::READ_FAILED || more == LineRead::NO_MEMORY) return more;
        if (more == LineRead::END_OF_DATA) break;
        record.spansLines_ = true;
        found = scanQuoted(record.data_ + resume, record.data_ + record.size_, separator,
                           record.data_[record.size_ - 1] != '\n', &at, record.readable());
      }
      if (found == QuoteEnd::CLOSED) {
        record.quoted_ = true;
        const size_t after = static_cast<size_t>(at - record.data_) + 1;
        *noted = {after, true};
        if (after >= record.size_ || record.data_[after] != separator) return LineRead::LINE;
        p = after + 1;
        continue;
      }
    }
    // A plain field: up to the next separator on the line.
    const char* stop =
        plainFieldEnd(record.data_ + p, record.data_ + lineEnd, separator, record.readable());
    *noted = {static_cast<size_t>(stop - record.data_), false};
    if (stop == record.data_ + lineEnd) return LineRead::LINE;
    p = static_cast<size_t>(stop - record.data_) + 1;
  }
}

HeldInput::~HeldInput() { freeBuffer(copy_, allocated_); }

bool HeldInput::take() {
  if (taken_) return true;
  int64_t size = file_.size();
  if (size < 0 || static_cast<uint64_t>(size) > SIZE_MAX) return false;
  char* copy = nullptr;
  int64_t got = 0;
  if (size > 0) {
    copy = allocateBuffer(static_cast<size_t>(size));
    if (copy == nullptr) return false;
    got = file_.readAt(0, copy, static_cast<size_t>(size));
    if (got < 0) {
      freeBuffer(copy, static_cast<size_t>(size));
      return false;
    }
  }
  copy_ = copy;
  allocated_ = static_cast<size_t>(size);
  copySize_ = static_cast<size_t>(got);
  // A file cut short while it was read may have handed out zeros for the
  // part that went: only what is still in the file counts.
  int64_t after = file_.size();
  if (after < 0) after = 0;
  if (static_cast<uint64_t>(after) < copySize_) copySize_ = static_cast<size_t>(after);
  taken_ = true;
  return true;
}

void HeldInput::release() {
  freeBuffer(copy_, allocated_);
  copy_ = nullptr;
  copySize_ = 0;
  allocated_ = 0;
  taken_ = false;
}

int64_t HeldInput::readAt(uint64_t offset, char* buffer, size_t n) {
  if (!taken_) return file_.readAt(offset, buffer, n);
  if (offset >= copySize_) return 0;
  const size_t held = std::min(n, copySize_ - static_cast<size_t>(offset));
  std::memcpy(buffer, copy_ + offset, held);
  return static_cast<int64_t>(held);
}

int64_t HeldInput::size() {
  return taken_ ? static_cast<int64_t>(copySize_) : file_.size();
}

std::string_view HeldInput::textPiece(uint64_t* offset) const {
  const uint64_t start = *offset;
  if (start >= copySize_) {
    *offset = kTextEnd;
    return {};
  }
  const char* p = copy_ + start;
  const size_t n = copySize_ - static_cast<size_t>(start);
  const char* stop = findAny(p, n, copy_ + allocated_, '\n', '\r', '\0', kEndOfData);
  if (stop == nullptr) {
    *offset = kTextEnd;
    return {p, n};
  }
  *offset = *stop == '\r' ? start + static_cast<uint64_t>(stop - p) + 1 : kTextEnd;
  return {p, static_cast<size_t>(stop - p)};
}

}  // namespace qarvel
