#include "output/output.h"

#include <cstring>
#include <string_view>

#include "records/records.h"

namespace qarvel {

Status checkOutputAbsent(const char* path) {
  return pathExists(path) ? ERR_OUTPUT_EXISTS : SUCCESS;
}

namespace {

// Gathers the output in a buffer, so the file sees few, large writes; no
// larger than that, as each of its pages costs a fault when first written.
class LineWriter {
 public:
  explicit LineWriter(OutputFile& out) : out_(out) {}

  // Appends `text` (shorter than the buffer; a title line is at most 4999
  // bytes) and CR LF. False when a write failed.
  bool putLine(std::string_view text) {
    if (text.size() + 2 > kSize - used_ && !flush()) return false;
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    return true;
  }

  bool flush() {
    if (used_ == 0) return true;
    bool ok = out_.write(buffer_, used_);
    used_ = 0;
    return ok;
  }

 private:
  static constexpr size_t kSize = size_t{64} << 10;
  OutputFile& out_;
  size_t used_ = 0;
  char buffer_[kSize];
};

}  // namespace

Status writeSortedOutput(const char* title, const SortEntry* entries, int32_t count,
                         FileCopy& in, OutputFile& out) {
  LineWriter writer(out);
  if (!writer.putLine(title)) return ERR_OUTPUT_WRITE;
  char readBack[kLineBufferSize];
  // The lines are scattered over the input: ask for each a few lines ahead.
  constexpr int32_t kAhead = 8;
  for (int32_t i = 0; i < count; ++i) {
    if (i + kAhead < count) in.prefetch(entries[i + kAhead].lineOffset);
    const SortEntry& entry = entries[i];
    std::string_view text;
    if (!in.readTextAt(entry.lineOffset, static_cast<int>(entry.lineLength), readBack, &text)) {
      return ERR_COPY_READ;
    }
    if (!writer.putLine(text)) return ERR_OUTPUT_WRITE;
  }
  return writer.flush() ? SUCCESS : ERR_OUTPUT_WRITE;
}

}  // namespace qarvel
