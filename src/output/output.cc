#include "output/output.h"

#include <cstring>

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

  // Appends `text`, of any length. False when a write failed.
  bool put(std::string_view text) {
    if (text.size() > kSize - used_) {
      if (!flush()) return false;
      // Longer than the buffer: written as it is.
      if (text.size() > kSize) return out_.write(text.data(), text.size());
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    return true;
  }

  // Appends CR LF. False when a write failed.
  bool endLine() { return put("\r\n"); }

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

Status writeSortedOutput(std::string_view title, const RecordTable& records, const FileCopy& in,
                         OutputFile& out) {
  LineWriter writer(out);
  if (!writer.put(title) || !writer.endLine()) return ERR_OUTPUT_WRITE;
  const SortEntry* entries = records.entries();
  const size_t count = records.recordCount();
  // The lines are scattered over the input: ask for each a few lines ahead.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) in.prefetch(entries[i + kAhead].lineOffset);
    // The line's text, in pieces where CRs stand in it.
    uint64_t at = entries[i].lineOffset;
    do {
      if (!writer.put(in.textPiece(&at))) return ERR_OUTPUT_WRITE;
    } while (at != FileCopy::kTextEnd);
    if (!writer.endLine()) return ERR_OUTPUT_WRITE;
  }
  return writer.flush() ? SUCCESS : ERR_OUTPUT_WRITE;
}

}  // namespace qarvel
