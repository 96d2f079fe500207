#include "platform/text_input.h"

#include <algorithm>
#include <cstring>

namespace qarvel {
namespace {

constexpr size_t kChunkSize = size_t{1} << 20;
constexpr char kEndOfData = 0x1A;

const char* Find(const char* p, size_t n, char c) {
  if (n == 0) return nullptr;  // p may be null then
  return static_cast<const char*>(std::memchr(p, c, n));
}

}  // namespace

std::unique_ptr<TextInput> TextInput::Open(const char* path) {
  std::unique_ptr<RawInputFile> file = OpenRawInputFile(path);
  if (file == nullptr) return nullptr;
  return std::make_unique<TextInput>(std::move(file));
}

TextInput::TextInput(std::unique_ptr<RawInputFile> file)
    : file_(std::move(file)), chunk_(new char[kChunkSize]) {}

bool TextInput::Advance() {
  view_offset_ += static_cast<int64_t>(view_.size());
  next_ = 0;
  view_ = {};
  if (last_window_) return true;
  if (!file_->ReadAt(static_cast<uint64_t>(view_offset_), kChunkSize,
                     chunk_.get(), &view_)) {
    return false;
  }
  if (view_.size() < kChunkSize) last_window_ = true;
  if (const char* stop = Find(view_.data(), view_.size(), kEndOfData)) {
    view_ = view_.substr(0, static_cast<size_t>(stop - view_.data()));
    last_window_ = true;
  }
  return true;
}

int TextInput::ReadLine(char* buffer, int size) {
  const size_t limit = static_cast<size_t>(size - 1);
  size_t stored = 0;
  while (stored < limit) {
    if (next_ == view_.size()) {
      if (!Advance()) return -1;
      if (view_.empty()) break;
    }
    const char* p = view_.data() + next_;
    size_t span = std::min(view_.size() - next_, limit - stored);
    const char* lf = Find(p, span, '\n');
    if (lf != nullptr) span = static_cast<size_t>(lf - p) + 1;
    const char* cr = Find(p, span, '\r');
    if (cr != nullptr) {
      size_t before = static_cast<size_t>(cr - p);
      std::memcpy(buffer + stored, p, before);
      stored += before;
      if (cr + 1 == lf) {  // the usual CR LF line end: the only CR
        buffer[stored++] = '\n';
        next_ += before + 2;
        break;
      }
      next_ += before + 1;  // the CR itself is dropped
      continue;
    }
    std::memcpy(buffer + stored, p, span);
    stored += span;
    next_ += span;
    if (lf != nullptr) break;
  }
  buffer[stored] = '\0';
  return static_cast<int>(stored);
}

bool TextInput::ReadTextAt(int64_t offset, int length, char* scratch,
                           std::string_view* text) {
  const size_t want = static_cast<size_t>(length);
  std::string_view raw;
  if (!file_->ReadAt(static_cast<uint64_t>(offset), want, chunk_.get(),
                     &raw)) {
    return false;
  }
  // Usual case: the bytes hold no CR, LF or end-of-data byte.
  if (raw.size() == want && Find(raw.data(), want, '\r') == nullptr &&
      Find(raw.data(), want, '\n') == nullptr &&
      Find(raw.data(), want, kEndOfData) == nullptr) {
    *text = raw;
    return true;
  }
  size_t stored = 0;
  uint64_t position = static_cast<uint64_t>(offset);
  while (stored < want) {
    if (raw.empty()) return false;  // the data end too soon
    for (char c : raw) {
      if (c == '\r') continue;
      if (c == '\n' || c == kEndOfData) return false;
      scratch[stored++] = c;
      if (stored == want) break;
    }
    position += raw.size();
    if (stored < want &&
        !file_->ReadAt(position, want - stored, chunk_.get(), &raw)) {
      return false;
    }
  }
  *text = std::string_view(scratch, want);
  return true;
}

}  // namespace qarvel
