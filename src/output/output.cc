#include "output/output.h"

#include <cstring>

namespace qarvel {

bool LineWriter::put(std::string_view text) {
  if (text.size() > kSize - used_) {
    if (!flush()) return false;
    // Longer than the buffer: written as it is.
    if (text.size() > kSize) return out_.write(text.data(), text.size());
  }
  std::memcpy(buffer_ + used_, text.data(), text.size());
  used_ += text.size();
  return true;
}

bool LineWriter::flush() {
  if (used_ == 0) return true;
  bool ok = out_.write(buffer_, used_);
  used_ = 0;
  return ok;
}

Status checkOutputAbsent(const char* path) {
  return pathExists(path) ? ERR_OUTPUT_EXISTS : SUCCESS;
}

Status writeSortedOutput(std::string_view title, const RecordTable& records, const FileCopy& in,
                         OutputFile& out, Progress& progress) {
  LineWriter writer(out);
  if (!writer.putLine(title)) return ERR_OUTPUT_WRITE;
  const SortEntry* entries = records.entries();
  const size_t count = records.recordCount();
  // The lines are scattered over the input: ask for each line well ahead,
  // so that many are on their way from memory at once.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) in.prefetch(entries[i + kAhead].lineOffset);
    progress.report(Stage::WRITING, i, count);
    // The line's text, in pieces where CRs stand in it.
    uint64_t at = entries[i].lineOffset;
    for (;;) {
      const std::string_view piece = in.textPiece(&at);
      if (at == FileCopy::kTextEnd) {
        if (!writer.putLine(piece)) return ERR_OUTPUT_WRITE;
        break;
      }
      if (!writer.put(piece)) return ERR_OUTPUT_WRITE;
    }
  }
  return writer.flush() ? SUCCESS : ERR_OUTPUT_WRITE;
}

}  // namespace qarvel
